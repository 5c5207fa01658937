import QtQuick

// The score list of a snapshot: per row the caption and its percentage on one line, and under
// it a 6 high track with a gold fill of `value` percent of its width. A value outside 0 to 100
// draws an empty track (its percentage is still shown as it is). `extra_height` is shared
// equally by the rows and goes to their caption lines; the bars keep their 6.
Rectangle {
    id: view

    property var rows: []
    property real extra_height: 0
    // The height without the extra: the rows' own heights and the gaps.
    property real natural_height: 0
    readonly property real row_extra: repeater.count > 0 ? extra_height / repeater.count : 0

    function update_natural_height() {
        let h = Math.max(0, repeater.count - 1) * column.spacing
        for (let i = 0; i < repeater.count; ++i) {
            const row = repeater.itemAt(i)
            if (row) h += row.natural_height
        }
        natural_height = h
    }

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
            id: repeater
            model: view.rows
            onItemAdded: view.update_natural_height()
            onItemRemoved: view.update_natural_height()
            delegate: Item {
                id: score_row

                required property var modelData
                required property int index
                readonly property var value: modelData.value ?? 0

                readonly property real natural_height:
                    Math.max(caption.implicitHeight, percent.implicitHeight) + 4 + 6
                onNatural_heightChanged: view.update_natural_height()

                objectName: "score_row"
                width: view.width
                height: caption_line.height + 4 + 6

                Item {
                    id: caption_line
                    width: score_row.width
                    height: Math.max(caption.implicitHeight, percent.implicitHeight) + view.row_extra

                    Text {
                        id: caption
                        objectName: "score_caption"
                        width: Math.max(0, caption_line.width - percent.implicitWidth)
                        height: caption_line.height
                        verticalAlignment: Text.AlignTop
                        elide: Text.ElideRight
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
