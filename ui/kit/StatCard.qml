import QtQuick

// The centred empty-state card: an icon, a title and a word-wrapped body line on a
// transparent background.
Item {
    id: card

    property string icon: ""
    property string title: ""
    property string body: ""

    implicitWidth: Math.max(iconLine.implicitWidth, titleLine.implicitWidth, bodyLine.implicitWidth)
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: card.width
        topPadding: 48
        bottomPadding: 48
        spacing: 10

        PlainLabel {
            id: iconLine
            objectName: "stat_card_icon"
            width: column.width
            horizontalAlignment: Text.AlignHCenter
            text: card.icon
            color: "#E8EDF3"
            font.pixelSize: 40
        }
        PlainLabel {
            id: titleLine
            objectName: "stat_card_title"
            width: column.width
            horizontalAlignment: Text.AlignHCenter
            text: card.title
            color: "#E8EDF3"
            font.pixelSize: 16
            font.weight: Font.Bold
        }
        PlainLabel {
            id: bodyLine
            objectName: "stat_card_body"
            width: column.width
            horizontalAlignment: Text.AlignHCenter
            text: card.body
            color: "#7A8A9F"
            font.pixelSize: 13
            wrapMode: Text.WordWrap
        }
    }
}
