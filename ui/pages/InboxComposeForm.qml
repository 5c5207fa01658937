import QtQuick
import QtQuick.Controls

// The compose tab: the share-from row, the box of items to choose from, the note shown while
// nothing is chosen, the recipient and note inputs and Send, in a column that scrolls when the
// page is too low for it. It keeps nothing itself: the source, the choice and both inputs are the
// page's (linked both ways to the window), and the clicks go through the page.
KitScrollView {
    id: form

    property var inbox: null  // the InboxScreen whose properties the form shows and writes

    readonly property bool nothing_selected: inbox.compose_selected_id === ""
    readonly property real minimum_height: 16 + 56 + 16 + 220 + 16
                                           + (nothing_selected ? nothingSelectedNote.implicitHeight + 16 : 0)
                                           + 56 + 16 + 56 + 16 + 32 + 24

    clip: true
    contentWidth: Math.max(availableWidth, inbox.content_width)
    contentHeight: Math.max(availableHeight, minimum_height)
    // The horizontal bar exists only while there is something to its side; invisible, it would
    // still take the clicks along the bottom edge.
    ScrollBar.horizontal.policy: contentWidth > availableWidth ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff

    Item {
        id: column
        objectName: "compose_column"
        x: (form.contentWidth - width) / 2
        width: form.inbox.content_width
        height: form.contentHeight

        // 1. Source row.
        Rectangle {
            id: sourceRow
            objectName: "compose_source_row"
            y: 16
            width: column.width
            height: 56
            color: "#111827"
            border.width: 1
            border.color: "#2A3A4F"
            radius: 8

            // A label longer than its 90 pixels takes what it needs and moves the buttons along.
            PlainLabel {
                id: shareFrom
                objectName: "compose_share_from"
                x: 10
                y: 10
                width: Math.max(90, implicitWidth)
                height: 36
                verticalAlignment: Text.AlignVCenter
                text: form.inbox.inbox_compose_share_from
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: "#7A8A9F"
            }
            InboxSourceButton {
                objectName: "compose_source_memories"
                x: shareFrom.x + shareFrom.width + 8
                y: 10
                text: form.inbox.inbox_compose_memories
                selected: form.inbox.compose_source === "memories"
                onClicked: form.inbox.choose_source("memories")
            }
            InboxSourceButton {
                objectName: "compose_source_story"
                x: shareFrom.x + shareFrom.width + 8 + 110 + 8
                y: 10
                text: form.inbox.inbox_compose_story
                selected: form.inbox.compose_source === "story"
                onClicked: form.inbox.choose_source("story")
            }
        }

        // 2. Items box: the heading, 6, then the item list.
        Rectangle {
            id: itemsBox
            objectName: "compose_items_box"
            y: sourceRow.y + sourceRow.height + 16
            width: column.width
            height: 220
            color: "#111827"
            border.width: 1
            border.color: "#2A3A4F"
            radius: 8

            PlainLabel {
                id: heading
                objectName: "compose_items_heading"
                x: 10
                y: 10
                width: itemsBox.width - 20
                elide: Text.ElideRight
                maximumLineCount: 1
                text: form.inbox.compose_source === "story" ? form.inbox.inbox_compose_story
                                                           : form.inbox.inbox_compose_memories
                font.pixelSize: 11
                font.weight: Font.DemiBold
                color: "#7A8A9F"
            }

            ListView {
                id: itemList
                objectName: "compose_item_list"
                x: 10
                y: heading.y + heading.implicitHeight + 6
                width: itemsBox.width - 20
                height: Math.max(50, itemsBox.height - 10 - y)
                clip: true
                spacing: 2
                boundsBehavior: Flickable.StopAtBounds
                model: InboxRowModel {
                    rows: form.inbox.compose_items
                    fields: ["icon", "item_id", "meta", "summary", "tag_text", "title"]
                }

                ScrollBar.vertical: KitScrollBar { objectName: "compose_scroll_bar" }

                // The no-items note sits where the cards would be.
                PlainLabel {
                    objectName: "compose_no_items"
                    visible: form.inbox.compose_items.length === 0
                    width: itemList.width
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    text: form.inbox.inbox_compose_no_items
                    font.pixelSize: 11
                    color: "#506070"
                }

                delegate: ComposeItemCard {
                    required property int index
                    required icon
                    required item_id
                    required meta
                    required title
                    objectName: "compose_card_" + index
                    width: itemList.width
                    highlighted: item_id === form.inbox.compose_selected_id
                    onClicked: (id) => form.inbox.choose_item(id)
                }
            }
        }

        // 3. The note shown while nothing is chosen; its slot takes the column's spare height.
        // The note keeps its own one-line height: the slot's height reads it, never the other
        // way round.
        Item {
            id: nothingSelected
            visible: form.nothing_selected
            y: itemsBox.y + itemsBox.height + 16
            width: column.width
            height: visible ? nothingSelectedNote.implicitHeight + (column.height - form.minimum_height) : 0

            PlainLabel {
                id: nothingSelectedNote
                objectName: "compose_nothing_selected"
                width: parent.width
                elide: Text.ElideRight
                maximumLineCount: 1
                text: form.inbox.inbox_compose_nothing_selected
                font.pixelSize: 11
                color: "#506070"
            }
        }

        // 4. Recipient row.
        Rectangle {
            id: recipientRow
            objectName: "compose_recipient_row"
            y: itemsBox.y + itemsBox.height + 16 + (nothingSelected.visible ? nothingSelected.height + 16 : 0)
            width: column.width
            height: 56
            color: "#111827"
            border.width: 1
            border.color: "#2A3A4F"
            radius: 8

            PlainLabel {
                id: toLabel
                objectName: "compose_to_label"
                x: 10
                y: 10
                width: Math.max(28, implicitWidth)
                height: 36
                verticalAlignment: Text.AlignVCenter
                text: form.inbox.inbox_compose_to
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: "#7A8A9F"
            }
            InboxComposeInput {
                id: toInput
                objectName: "compose_to_input"
                x: toLabel.x + toLabel.width + 10
                y: 10
                width: recipientRow.width - 10 - x
                height: 36
                placeholderText: form.inbox.inbox_compose_to_placeholder
                text: form.inbox.compose_to
                onTextChanged: if (form.inbox.compose_to !== text) form.inbox.compose_to = text
            }
        }

        // 5. Note row.
        Rectangle {
            id: noteRow
            objectName: "compose_note_row"
            y: recipientRow.y + recipientRow.height + 16
            width: column.width
            height: 56
            color: "#111827"
            border.width: 1
            border.color: "#2A3A4F"
            radius: 8

            PlainLabel {
                id: noteLabel
                objectName: "compose_note_label"
                x: 10
                y: 10
                width: Math.max(40, implicitWidth)
                height: 36
                verticalAlignment: Text.AlignVCenter
                text: form.inbox.inbox_compose_note
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: "#7A8A9F"
            }
            InboxComposeInput {
                id: noteInput
                objectName: "compose_note_input"
                x: noteLabel.x + noteLabel.width + 10
                y: 10
                width: noteRow.width - 10 - x
                height: 36
                placeholderText: form.inbox.inbox_compose_note_placeholder
                text: form.inbox.compose_note
                onTextChanged: if (form.inbox.compose_note !== text) form.inbox.compose_note = text
            }
        }

        // 6. Send row.
        ColorButton {
            objectName: "compose_send_button"
            y: noteRow.y + noteRow.height + 16
            width: 120
            bg_color: "#C9A84C"
            text_color: "#0A0F18"
            border_color: "#C9A84C"
            text: form.inbox.inbox_compose_send
            onClicked: form.inbox.send_message()
        }
    }
}
