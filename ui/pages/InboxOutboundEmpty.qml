import QtQuick

// The outbound tab's empty state: a rounded card with the outbox icon and the hint, centred as
// one block.
Rectangle {
    id: card

    property string hint: ""

    readonly property real content_height: icon.implicitHeight + 10 + hintText.implicitHeight
    implicitHeight: content_height + 96

    color: "#111827"
    border.width: 1
    border.color: "#2A3A4F"
    radius: 10

    Item {
        id: block
        x: 48
        width: card.width - 96
        height: card.content_height
        y: Math.max(48, (card.height - height) / 2)

        PlainLabel {
            id: icon
            objectName: "outbound_empty_icon"
            width: block.width
            horizontalAlignment: Text.AlignHCenter
            text: "📤"
            font.pixelSize: 48
        }
        PlainLabel {
            id: hintText
            objectName: "outbound_empty_text"
            y: icon.implicitHeight + 10
            width: block.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: card.hint
            font.pixelSize: 13
            color: "#7A8A9F"
        }
    }
}
