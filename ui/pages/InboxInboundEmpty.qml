import QtQuick

// The inbound tab's empty state: a rounded card with a check mark, the title and the message,
// centred as one block.
Rectangle {
    id: card

    property string empty_title: ""
    property string empty_text: ""

    readonly property real content_height: icon.implicitHeight + 10 + titleText.implicitHeight + 10
                                           + messageText.implicitHeight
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
            objectName: "inbound_empty_icon"
            width: block.width
            horizontalAlignment: Text.AlignHCenter
            text: "✅"
            font.pixelSize: 48
        }
        PlainLabel {
            id: titleText
            objectName: "inbound_empty_title"
            y: icon.implicitHeight + 10
            width: block.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: card.empty_title
            font.pixelSize: 16
            font.weight: Font.Bold
        }
        PlainLabel {
            id: messageText
            objectName: "inbound_empty_text"
            y: titleText.y + titleText.implicitHeight + 10
            width: block.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: card.empty_text
            font.pixelSize: 13
            color: "#7A8A9F"
        }
    }
}
