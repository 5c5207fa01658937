import QtQuick

// The score list of a snapshot: per row the caption and its percentage on one line, and under
// it a 6 high track with a gold fill of `value` percent of its width. A value outside 0 to 100
// draws an empty track (its percentage is still shown as it is).
Rectangle {
    id: view

    property var rows: []

    // Width of the fill for a percent value on a track `track_width` wide.
    function fill_width(value, track_width) {
        const v = Number(value);
        if (!(v >= 0 && v <= 100)) return 0;
        return v * track_width / 100;
    }

    objectName: "detail_snapshot_view"
    width: 600
    height: column.implicitHeight
    color: "transparent"

    Column {
        id: column
        width: view.width
        spacing: 10

        Repeater {
            model: view.rows
            delegate: Item {
                id: score_row

                required property var modelData
                required property int index
                readonly property var value: modelData.value ?? 0

                objectName: "score_row"
                width: view.width
                height: caption_line.height + 4 + 6

                Item {
                    id: caption_line
                    width: score_row.width
                    height: Math.max(caption.implicitHeight, percent.implicitHeight)

                    Text {
                        id: caption
                        objectName: "score_caption"
                        width: Math.max(0, caption_line.width - percent.implicitWidth)
                        height: caption_line.height
                        verticalAlignment: Text.AlignTop
                        text: String(score_row.modelData.label ?? "")
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        font.weight: 600
                        color: "#E8EDF3"
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Text {
                        id: percent
                        objectName: "score_percent"
                        x: caption_line.width - implicitWidth
                        height: caption_line.height
                        verticalAlignment: Text.AlignVCenter
                        text: String(score_row.value) + "%"
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        color: "#7A8A9F"
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
                Rectangle {
                    id: track
                    objectName: "score_track"
                    y: caption_line.height + 4
                    width: score_row.width
                    height: 6
                    radius: 3
                    color: "#1E2430"

                    Rectangle {
                        objectName: "score_fill"
                        width: view.fill_width(score_row.value, track.width)
                        height: 6
                        radius: 3
                        visible: width > 0
                        color: "#C9A84C"
                    }
                }
            }
        }
    }
}
