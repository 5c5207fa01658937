import QtQuick
import QtQuick.Controls

// The inbound cards in a list that creates only the cards in sight: 10 above the first card, 8
// between cards, 16 after the last. The cards follow `rows` by position, so replacing the rows
// keeps the scroll position and redraws only what changed.
ListView {
    id: list

    property var rows: []
    property string from_word: ""
    signal card_clicked(int index)

    clip: true
    spacing: 8
    topMargin: 10
    bottomMargin: 16
    boundsBehavior: Flickable.StopAtBounds
    model: InboxRowModel {
        rows: list.rows
        fields: ["item_id", "kind", "published_at", "source_app", "summary", "tag_text", "title"]
    }

    ScrollBar.vertical: KitScrollBar { objectName: "inbound_scroll_bar" }

    delegate: InboxInboundCard {
        required property int index
        required title
        required published_at
        required summary
        required kind
        required source_app
        required tag_text
        objectName: "inbound_card_" + index
        width: list.width
        row_index: index
        from_word: list.from_word
        onClicked: (i) => list.card_clicked(i)
    }
}
