import QtQuick

// One row of the detail overlay's Metadata card: a label at least 80 wide and its value, the
// width left over shared equally between the two; a value too long for the row is elided.
Item {
    id: row

    property string label
    property string value
    property int value_size: 13
    property color value_color: "#E8EDF3"

    readonly property real label_natural: Math.max(80, label_text.implicitWidth)
    readonly property real spare: 600 - label_natural - value_text.implicitWidth
    readonly property real label_width: label_natural + Math.max(0, spare) / 2

    width: 600
    height: Math.max(label_text.implicitHeight, value_text.implicitHeight)

    Text {
        id: label_text
        width: row.label_width
        height: row.height
        verticalAlignment: Text.AlignVCenter
        text: row.label
        textFormat: Text.PlainText
        font.pixelSize: 12
        font.weight: 600
        color: "#7A8A9F"
    }
    Text {
        id: value_text
        objectName: "value"
        x: row.label_width
        width: 600 - row.label_width
        height: row.height
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        text: row.value
        textFormat: Text.PlainText
        font.pixelSize: row.value_size
        color: row.value_color
    }
}
