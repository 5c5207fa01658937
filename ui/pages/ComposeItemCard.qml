import QtQuick

// One item the compose form can include: the kind icon, the title and the kind, 34 high. The
// chosen card has a navy fill, a gold border and a gold title. A click raises `clicked` with the
// card's item id; nothing else changes its look.
Item {
    id: card
    // A sender's text (a letter under hundreds of combining marks) never draws over the
    // neighbouring cards.
    clip: true

    property string icon: ""
    property string title: ""
    property string meta: ""
    property string item_id: ""
    property bool highlighted: false
    signal clicked(string id)

    height: 34

    Rectangle {
        objectName: "compose_card_box"
        anchors.fill: parent
        radius: 4
        color: card.highlighted ? "#1A2332" : "transparent"
        border.width: card.highlighted ? 1 : 0
        border.color: "#C9A84C"
    }

    PlainLabel {
        id: iconText
        objectName: "compose_card_icon"
        x: 8
        width: 20
        height: 34
        verticalAlignment: Text.AlignVCenter
        text: card.icon
        font.pixelSize: 14
        color: "#FFFFFF"
    }
    PlainLabel {
        objectName: "compose_card_title"
        x: iconText.x + iconText.width + 8
        width: Math.max(0, metaText.x - 8 - x)
        height: 34
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        text: card.title
        font.pixelSize: 13
        color: card.highlighted ? "#C9A84C" : "#E8EDF3"
    }
    PlainLabel {
        id: metaText
        objectName: "compose_card_meta"
        x: card.width - 8 - width
        width: implicitWidth
        height: 34
        verticalAlignment: Text.AlignVCenter
        text: card.meta
        font.pixelSize: 11
        color: "#506070"
    }

    MouseArea {
        objectName: "compose_card_touch"
        anchors.fill: parent
        onClicked: card.clicked(card.item_id)
    }
}
