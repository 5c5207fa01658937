import QtQuick

// The bar that opens a group of the package list: 28 px navy, the group's caption in 11 px
// bold gold, 4 px from the left edge.
Rectangle {
    id: bar

    property string group: ""

    height: 28
    color: "#1A2332"

    PlainLabel {
        objectName: "group_text"
        x: 4
        width: Math.max(0, bar.width - 4)
        height: 28
        verticalAlignment: Text.AlignVCenter
        text: bar.group
        font.pixelSize: 11
        font.weight: Font.Bold
        color: "#C9A84C"
    }
}
