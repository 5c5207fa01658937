import QtQuick

// One tag of the open memory: a 22 high chip with the tag in gold, 8 from its left edge. The
// text is neither elided nor clipped; the chip's width is given by its row.
Rectangle {
    id: chip

    property int chip_index: 0
    property string text

    objectName: "tag_chip"
    height: 22
    radius: 14
    color: "#1A2332"
    border.width: 1
    border.color: "#2A3A4F"
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Text {
        x: 8
        height: 22
        verticalAlignment: Text.AlignVCenter
        text: chip.text
        textFormat: Text.PlainText
        font.pixelSize: 11
        font.weight: 600
        color: "#C9A84C"
    }
}
