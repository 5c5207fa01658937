import QtQuick

// One inbound item: a 94-high card with the gold accent bar; the title with the date at the right
// end, the summary, then the kind badge, the sender and the tags; a chevron at the right. A click
// anywhere on the card raises `clicked` with the card's index. Nothing shows a selection.
Item {
    id: card
    // A sender's text (a letter under hundreds of combining marks) never draws over the
    // neighbouring cards.
    clip: true

    property int row_index: 0
    property string title: ""
    property string published_at: ""
    property string summary: ""
    property string kind: ""
    property string source_app: ""
    property string tag_text: ""
    property string from_word: ""
    signal clicked(int index)

    readonly property bool has_tags: tag_text !== ""

    height: 94

    Rectangle {
        objectName: "inbound_card_background"
        anchors.fill: parent
        color: "#111827"
        border.width: 1
        border.color: "#2A3A4F"
        radius: 8
    }

    Rectangle {
        objectName: "inbound_card_accent"
        x: 0
        y: 0
        width: 4
        height: 94
        radius: 4
        color: "#C9A84C"
    }

    // Text column: from 18 to the chevron's cell, 10 to 84; lines packed at the top, 5 apart.
    Item {
        id: textColumn
        objectName: "inbound_card_text"
        x: 18
        y: 10
        width: Math.max(0, chevron.x - 10 - x)
        height: 74

        Item {
            id: titleLine
            width: textColumn.width
            height: Math.max(titleText.implicitHeight, dateText.implicitHeight)

            PlainLabel {
                id: titleText
                objectName: "inbound_card_title"
                width: Math.max(0, titleLine.width - 8 - dateText.width)
                height: titleLine.height
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                maximumLineCount: 1
                text: card.title
                font.pixelSize: 16
                font.weight: Font.Bold
            }
            PlainLabel {
                id: dateText
                objectName: "inbound_card_date"
                x: titleLine.width - width
                width: implicitWidth
                height: titleLine.height
                verticalAlignment: Text.AlignVCenter
                text: card.published_at
                font.pixelSize: 11
                color: "#506070"
            }
        }

        PlainLabel {
            id: summaryText
            objectName: "inbound_card_summary"
            y: titleLine.height + 5
            width: textColumn.width
            elide: Text.ElideRight
            maximumLineCount: 1
            text: card.summary
            font.pixelSize: 11
        }

        // Meta line: the badge, the sender at its natural width (cut only when the card is too
        // narrow for it), then the tags taking what is left.
        Item {
            id: metaLine
            y: summaryText.y + summaryText.implicitHeight + 5
            width: textColumn.width
            height: 20

            Rectangle {
                id: badge
                objectName: "inbound_card_badge"
                width: 78
                height: 20
                radius: 4
                color: "#0D1320"
                border.width: 1
                border.color: "#2A3A4F"

                PlainLabel {
                    objectName: "inbound_card_kind"
                    anchors.fill: parent
                    anchors.leftMargin: 2
                    anchors.rightMargin: 2
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    text: card.kind
                    font.pixelSize: 10
                    font.weight: Font.Bold
                    color: "#C9A84C"
                }
            }
            PlainLabel {
                id: senderText
                objectName: "inbound_card_sender"
                x: badge.width + 6
                width: Math.max(0, Math.min(implicitWidth,
                                            metaLine.width - x - (card.has_tags ? 6 + 48 : 0)))
                height: 20
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                maximumLineCount: 1
                text: card.from_word + " " + card.source_app
                font.pixelSize: 11
                color: "#7A8A9F"
            }
            PlainLabel {
                objectName: "inbound_card_tags"
                visible: card.has_tags
                x: senderText.x + senderText.width + 6
                width: Math.max(0, metaLine.width - x)
                height: 20
                verticalAlignment: Text.AlignVCenter
                // Cut at its right edge: the tags drawn are the first ones, in order, and "…" stands
                // for the rest (a count here would be false as soon as the line is cut).
                elide: Text.ElideRight
                maximumLineCount: 1
                text: "· " + card.tag_text
                font.pixelSize: 11
                color: "#506070"
            }
        }
    }

    PlainLabel {
        id: chevron
        objectName: "inbound_card_chevron"
        x: card.width - 14 - width
        y: 10
        width: implicitWidth
        height: 74
        verticalAlignment: Text.AlignVCenter
        text: "›"
        font.pixelSize: 22
        color: "#506070"
    }

    MouseArea {
        objectName: "inbound_card_touch"
        anchors.fill: parent
        onClicked: card.clicked(card.row_index)
    }
}
