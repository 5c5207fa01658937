import QtQuick

// The feedback page (page id "feedback"): the header, then one card that holds the message
// input with its fixed label, the Cancel and Save buttons and the outcome of the last save.
// The message is the input's own text (linked both ways by the slot); Enter in the input does
// not save: only the Save button raises `submit`. Cancel empties the typed message.
Item {
    id: page

    property string title
    property string hint
    property string message_placeholder
    property string save_label
    property string cancel_label: "Cancel"
    property alias message: messageInput.text
    // The outcome of the last save, shown under the buttons while not empty.
    property string status
    property bool status_error: false
    property real available_height
    property real content_width: 960

    signal submit()
    signal cancel()

    // Heights inside the card, top to bottom: the label's cell takes what the others leave.
    readonly property real input_height: 44
    readonly property real button_height: 44
    readonly property real status_height: 16

    width: content_width
    height: available_height

    PageHeader {
        id: header
        objectName: "feedback_header"
        x: 0
        y: 18
        width: page.content_width
        height: 73
        title: page.title
        body: page.hint
        action_label: ""
    }

    Rectangle {
        id: card
        objectName: "feedback_card"
        x: 0
        y: header.y + header.height + 16
        width: page.content_width
        height: Math.max(0, page.available_height - 18 - y)
        color: "#111827"
        border.width: 1
        border.color: "#2A3A4F"
        radius: 8

        Item {
            id: content
            x: 20
            y: 20
            width: card.width - 40
            height: Math.max(0, card.height - 40)

            // The label sits midway in the height the fixed rows leave above the input.
            Item {
                id: labelCell
                x: 0
                y: 0
                width: content.width
                height: Math.max(label.implicitHeight,
                                 content.height - 5 - page.input_height - 16
                                 - page.button_height - 10 - page.status_height)

                PlainLabel {
                    id: label
                    objectName: "feedback_label"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    text: "Your feedback"
                    color: "#7A8A9F"
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                }
            }

            MemoryFormInput {
                id: messageInput
                objectName: "feedback_message_input"
                x: 0
                y: labelCell.y + labelCell.height + 5
                width: content.width
                height: page.input_height
                placeholderText: page.message_placeholder
                Accessible.name: label.text
            }

            // Cancel and Save, centred as one group.
            Item {
                id: buttonRow
                objectName: "feedback_button_row"
                x: 0
                y: messageInput.y + messageInput.height + 16
                width: content.width
                height: page.button_height

                ActionButton {
                    id: cancelButton
                    objectName: "feedback_cancel"
                    x: (buttonRow.width - 260) / 2
                    width: 100
                    text: page.cancel_label
                    onClicked: {
                        messageInput.text = ""
                        page.cancel()
                    }
                }
                ToggleButton {
                    id: saveButton
                    objectName: "feedback_save"
                    x: cancelButton.x + 100 + 20
                    width: 140
                    text: page.save_label
                    active: page.message !== ""
                    onClicked: page.submit()
                }
            }

            PlainLabel {
                objectName: "feedback_status_line"
                x: 0
                y: buttonRow.y + buttonRow.height + 10
                width: content.width
                height: page.status_height
                visible: page.status !== ""
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: page.status
                color: page.status_error ? "#D44040" : "#4CAF7A"
                font.pixelSize: 12
            }
        }
    }
}
