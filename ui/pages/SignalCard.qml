import QtQuick

// One signal of the story page: its label and value on one line, and under them a bar whose
// width is the value's share of the track, centred in the track.
Rectangle {
    id: card

    property var record: ({})
    property int row_index: 0

    readonly property string label: record && record.label !== undefined ? String(record.label) : ""
    readonly property int value: record && record.value !== undefined ? Number(record.value) : 0
    readonly property real track_width: width - 24

    height: 44
    color: "#0D1320"
    border.width: 1
    border.color: "#1E2430"
    radius: 6

    PlainLabel {
        objectName: "signal_label"
        x: 12
        y: 8
        width: Math.max(0, card.track_width - valueText.implicitWidth)
        height: 24
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        text: card.label
        font.pixelSize: 12
        color: "#E8EDF3"
    }
    PlainLabel {
        id: valueText
        objectName: "signal_value"
        x: 12 + card.track_width - implicitWidth
        y: 8
        height: 24
        verticalAlignment: Text.AlignVCenter
        text: card.value + "%"
        font.pixelSize: 11
        color: "#7A8A9F"
    }

    Rectangle {
        id: track
        objectName: "signal_track"
        x: 12
        y: 36
        width: card.track_width
        height: 4
        color: "#1E2430"
        radius: 2

        Rectangle {
            objectName: "signal_bar"
            width: track.width * card.value / 100
            x: (track.width - width) / 2
            height: 4
            color: "#C9A84C"
            radius: 2
        }
    }
}
