import QtQuick

// One sent message: an 80-high card with the periwinkle accent bar; the title with the send time,
// then the recipient, the source and the status, spread over the card. It reacts to nothing.
Item {
    id: card

    property string title: ""
    property string sent_at: ""
    property string recipient: ""
    property string source: ""
    property string status: ""
    property string to_prefix: ""

    // Fixed English labels of the two sources.
    readonly property string source_label: source === "story" ? "My Story" : "Memories"
    readonly property color status_color: status === "viewed" ? "#C9A84C"
                                          : status === "sent" ? "#8794C7" : "#506070"

    height: 80

    Rectangle {
        objectName: "outbound_card_background"
        anchors.fill: parent
        color: "#111827"
        border.width: 1
        border.color: "#2A3A4F"
        radius: 8
    }

    Rectangle {
        objectName: "outbound_card_accent"
        width: 4
        height: 80
        radius: 4
        color: "#8794C7"
    }

    // Content box: 18 to the width less 14, 10 to 70; the two lines 4 apart, centred in it.
    Item {
        id: box
        x: 18
        y: 10
        width: Math.max(0, card.width - 32)
        height: 60

        readonly property real lines_height: firstLine.height + 4 + secondLine.height

        Item {
            id: firstLine
            y: (box.height - box.lines_height) / 2
            width: box.width
            height: Math.max(titleText.implicitHeight, sentText.implicitHeight)

            PlainLabel {
                id: titleText
                objectName: "outbound_card_title"
                width: Math.max(0, firstLine.width - 8 - sentText.width)
                height: firstLine.height
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                maximumLineCount: 1
                text: card.title
                font.pixelSize: 16
                font.weight: Font.Bold
            }
            PlainLabel {
                id: sentText
                objectName: "outbound_card_sent_at"
                x: titleText.width + 8
                width: implicitWidth
                height: firstLine.height
                verticalAlignment: Text.AlignVCenter
                text: card.sent_at
                font.pixelSize: 11
                color: "#506070"
            }
        }

        // Second line: five texts 10 apart, each at its natural width plus an equal share of
        // what is left; when nothing is left, the recipient (the only long one) is cut.
        Item {
            id: secondLine
            y: firstLine.y + firstLine.height + 4
            width: box.width
            height: Math.max(recipientText.implicitHeight, statusText.implicitHeight)

            readonly property real naturals: recipientText.implicitWidth + dot1.implicitWidth
                                             + sourceText.implicitWidth + dot2.implicitWidth
                                             + statusText.implicitWidth
            readonly property real spare: width - 40 - naturals
            readonly property real share: Math.max(0, spare / 5)

            PlainLabel {
                id: recipientText
                objectName: "outbound_card_recipient"
                width: Math.max(0, implicitWidth + Math.min(0, secondLine.spare) + secondLine.share)
                height: secondLine.height
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                maximumLineCount: 1
                text: card.to_prefix + card.recipient
                font.pixelSize: 11
                color: "#7A8A9F"
            }
            PlainLabel {
                id: dot1
                objectName: "outbound_card_dot"
                x: recipientText.x + recipientText.width + 10
                width: implicitWidth + secondLine.share
                height: secondLine.height
                verticalAlignment: Text.AlignVCenter
                text: "·"
                font.pixelSize: 11
                color: "#506070"
            }
            PlainLabel {
                id: sourceText
                objectName: "outbound_card_source"
                x: dot1.x + dot1.width + 10
                width: implicitWidth + secondLine.share
                height: secondLine.height
                verticalAlignment: Text.AlignVCenter
                text: card.source_label
                font.pixelSize: 11
                color: "#7A8A9F"
            }
            PlainLabel {
                id: dot2
                objectName: "outbound_card_dot"
                x: sourceText.x + sourceText.width + 10
                width: implicitWidth + secondLine.share
                height: secondLine.height
                verticalAlignment: Text.AlignVCenter
                text: "·"
                font.pixelSize: 11
                color: "#506070"
            }
            PlainLabel {
                id: statusText
                objectName: "outbound_card_status"
                x: dot2.x + dot2.width + 10
                width: implicitWidth + secondLine.share
                height: secondLine.height
                verticalAlignment: Text.AlignVCenter
                text: card.status
                font.pixelSize: 11
                font.weight: Font.DemiBold
                color: card.status_color
            }
        }
    }
}
