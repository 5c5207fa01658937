import QtQuick
import QtQuick.Controls

// The sent messages in a list that creates only the cards in sight: 10 above the first card, 8
// between cards, 16 after the last. The cards follow `rows` by position.
ListView {
    id: list

    property var rows: []
    property string to_prefix: ""

    clip: true
    spacing: 8
    topMargin: 10
    bottomMargin: 16
    boundsBehavior: Flickable.StopAtBounds
    model: InboxRowModel {
        rows: list.rows
        fields: ["id", "note", "recipient", "sent_at", "source", "status", "title"]
    }

    ScrollBar.vertical: KitScrollBar { objectName: "outbound_scroll_bar" }

    delegate: InboxOutboundCard {
        required property int index
        required title
        required sent_at
        required recipient
        required source
        required status
        objectName: "outbound_card_" + index
        width: list.width
        to_prefix: list.to_prefix
    }
}
