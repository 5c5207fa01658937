import QtQuick

// A card of the about page's tabs: #111827 with a 1 px #2A3A4F border and radius 8, 20 px of
// padding, the heading (while its text is not empty) and 8 px below it the card's content.
// The content goes into `body` at x 20 and is card width - 40 wide; the card is as tall as the
// content needs, plus `extra_height` (surplus height the tab gives it).
Rectangle {
    id: card

    property string heading: ""
    // The widest one-line element of the content (0 when it has none).
    property real content_min_width: 0
    property real extra_height: 0
    // The content's own height; a card whose content places the surplus itself sets it.
    property real content_height: body.childrenRect.height
    default property alias content: body.data

    readonly property real natural_height: body.y + content_height + 20
    // A card is never narrower than its one-line texts plus the padding.
    readonly property real min_width: Math.max(heading_slot.item ? Math.ceil(heading_slot.item.implicitWidth) : 0,
                                               content_min_width) + 40

    color: "#111827"
    border.width: 1
    border.color: "#2A3A4F"
    radius: 8
    height: natural_height + extra_height

    Loader {
        id: heading_slot
        x: 20
        y: 20
        width: card.width - 40
        active: card.heading !== ""
        visible: active
        sourceComponent: AboutHeading {
            objectName: "about_heading"
            text: card.heading
        }
    }

    Item {
        id: body
        objectName: "about_card_body"
        x: 20
        y: heading_slot.active && heading_slot.item ? 20 + heading_slot.item.height + 8 : 20
        width: card.width - 40
        height: card.content_height + card.extra_height
    }
}
