import QtQuick

// One counter of the sharing overview: the count in the level's colour over its label, both
// centred in a 64-pixel navy card.
Rectangle {
    id: card

    property int count: 0
    property color count_color: "#7A8A9F"
    property string label: ""

    height: 64
    color: "#1A2332"
    border.width: 1
    border.color: "#2A3A4F"
    radius: 8

    Column {
        x: 8
        width: card.width - 16
        anchors.verticalCenter: parent.verticalCenter

        PlainLabel {
            objectName: "sharing_counter_count"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            text: String(card.count)
            font.pixelSize: 20
            font.weight: 800
            color: card.count_color
        }
        PlainLabel {
            objectName: "sharing_counter_label"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            text: card.label
            font.pixelSize: 11
            color: "#7A8A9F"
        }
    }
}
