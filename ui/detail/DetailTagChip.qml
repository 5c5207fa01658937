import QtQuick

// One tag of the open memory: a 22 high chip with the tag in gold, 8 from its left edge. The
// chip's width is given by its row; a tag longer than its chip is elided at its end, so it never
// runs into the next chip.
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
        objectName: "tag_chip_text"
        x: 8
        width: Math.max(0, chip.width - 16)
        height: 22
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        text: chip.text
        textFormat: Text.PlainText
        font.pixelSize: 11
        font.weight: 600
        color: "#C9A84C"
    }
}
