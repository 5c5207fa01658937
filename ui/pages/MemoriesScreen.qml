import QtQuick
import QtQuick.Controls

// The memories page: header, then a scrolling column with the add form, the kind filter chips
// and the memory list. Texts, the filter, the rows and the store outcome come in through the
// properties; the four inputs and the chosen kind are the page's in-out properties (linked both
// ways by the slot); clicks leave through the three signals.
Item {
    id: page

    property real available_height
    property real content_width

    property string page_body
    property string add_title
    property string title_label
    property string title_placeholder
    property string kind_label
    property string option_achievement_label
    property string option_evidence_label
    property string option_reflection_label
    property string option_aspiration_label
    property string option_snapshot_label
    property string option_connection_label
    property string description_label
    property string description_placeholder
    property string tags_label
    property string tags_placeholder
    property string source_label
    property string source_placeholder
    property string store_label

    // In-out: the inputs' own texts and the chosen kind.
    property alias title_text: titleInput.text
    property alias description_text: descriptionInput.text
    property alias tags_text: tagsInput.text
    property alias source_text: sourceInput.text
    property string form_kind

    property string status_text
    property bool store_error: false

    property string kind_all
    property string kind_achievement
    property string kind_evidence
    property string kind_reflection
    property string kind_aspiration
    property string kind_snapshot
    property string kind_connection
    property string filter
    property string list_title
    property string empty_text
    property var memory_rows: []

    signal open_memory(string id)
    signal set_filter(string kind)
    signal store_memory()

    readonly property int row_count: memory_rows ? memory_rows.length : 0

    implicitWidth: content_width
    implicitHeight: available_height
    width: content_width
    height: available_height

    // Page column: 18 above, the header, 16, then the scroll area with the rest (at least 50).
    Item {
        id: column
        objectName: "memories_column"
        x: 0
        y: 0
        width: page.content_width
        height: page.available_height

        PageHeader {
            id: header
            objectName: "memories_header"
            x: 0
            y: 18
            width: column.width
            height: implicitHeight > 0 ? implicitHeight : 73
            title: "📦  Memories"
            body: page.page_body
            action_label: ""
        }

        KitScrollView {
            id: scroll
            objectName: "memories_scroll"
            x: 0
            y: header.y + header.height + 16
            width: column.width
            height: Math.max(50, column.height - y)
            clip: true
            contentWidth: availableWidth
            contentHeight: content.height
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

            Item {
                id: content
                objectName: "memories_content"
                width: scroll.availableWidth
                // The content is the larger of the visible area and what the blocks need; only
                // the list card stretches.
                readonly property real needed: 16 + addCard.height + 16 + filterRow.height + 16
                                               + listCard.minimum_height + 16
                height: Math.max(scroll.availableHeight, needed)

                // 1. Add card
                Rectangle {
                    id: addCard
                    objectName: "add_card"
                    x: 0
                    y: 16
                    width: content.width
                    height: 20 + (addTitleText.visible ? addTitleText.implicitHeight + 8 : 0)
                            + form.height + 20
                    color: "#111827"
                    border.width: 1
                    border.color: "#2A3A4F"
                    radius: 8

                    PlainLabel {
                        id: addTitleText
                        objectName: "add_title_text"
                        visible: page.add_title !== ""
                        x: 20
                        y: 20
                        width: addCard.width - 40
                        text: page.add_title
                        font.pixelSize: 16
                        font.weight: 700
                        color: "#E8EDF3"
                    }

                    // Form block: first row (title | kind), description, third row
                    // (tags | source), store row; 10 apart.
                    Item {
                        id: form
                        objectName: "add_form"
                        x: 20
                        y: 20 + (addTitleText.visible ? addTitleText.implicitHeight + 8 : 0)
                        width: addCard.width - 40
                        height: row3.y + row3.height + 10 + 44

                        readonly property real half: (width - 10) / 2

                        // First row: the title and, under it, the description on the left;
                        // the kind chips (two rows) on the right.
                        Item {
                            id: row1
                            x: 0
                            y: 0
                            width: form.width
                            height: Math.max(titleColumn.height + 10 + descriptionColumn.height,
                                             kindColumn.height)

                            Item {
                                id: titleColumn
                                x: 0
                                width: form.half
                                height: titleCaption.implicitHeight + 4 + titleInput.height
                                PlainLabel {
                                    id: titleCaption
                                    objectName: "title_caption"
                                    width: parent.width
                                    text: page.title_label
                                    font.pixelSize: 11
                                    font.weight: 600
                                    color: "#7A8A9F"
                                }
                                MemoryFormInput {
                                    id: titleInput
                                    objectName: "title_input"
                                    y: titleCaption.implicitHeight + 4
                                    width: parent.width
                                    placeholderText: page.title_placeholder
                                }
                            }

                            Item {
                                id: kindColumn
                                x: form.half + 10
                                width: form.half
                                height: kindCaption.implicitHeight + 4 + kindChips.height
                                PlainLabel {
                                    id: kindCaption
                                    objectName: "kind_caption"
                                    width: parent.width
                                    text: page.kind_label
                                    font.pixelSize: 11
                                    font.weight: 600
                                    color: "#7A8A9F"
                                }
                                // Six chips in two rows of three (six whole captions do not fit
                                // the column's width in one row), 6 apart both ways; in each row
                                // a chip gets its preferred width and an equal share of what is
                                // left over, so the rows fill the column.
                                Item {
                                    id: kindChips
                                    objectName: "kind_chips"
                                    y: kindCaption.implicitHeight + 4
                                    width: parent.width
                                    height: 28 + 6 + 28

                                    readonly property var kinds: ["achievement", "evidence", "reflection",
                                                                  "aspiration", "snapshot", "connection"]
                                    readonly property var captions: [page.option_achievement_label,
                                                                     page.option_evidence_label,
                                                                     page.option_reflection_label,
                                                                     page.option_aspiration_label,
                                                                     page.option_snapshot_label,
                                                                     page.option_connection_label]
                                    // Preferred chip widths: caption plus 20.
                                    readonly property var preferred: [m0.advanceWidth + 20, m1.advanceWidth + 20,
                                                                      m2.advanceWidth + 20, m3.advanceWidth + 20,
                                                                      m4.advanceWidth + 20, m5.advanceWidth + 20]
                                    readonly property var share: [
                                        (width - 12 - preferred[0] - preferred[1] - preferred[2]) / 3,
                                        (width - 12 - preferred[3] - preferred[4] - preferred[5]) / 3]
                                    function chip_x(index) {
                                        let x = 0
                                        for (let i = index - index % 3; i < index; ++i)
                                            x += Math.max(0, preferred[i] + share[Math.floor(i / 3)]) + 6
                                        return x
                                    }
                                    TextMetrics { id: m0; font.pixelSize: 12; font.weight: 600; text: kindChips.captions[0] }
                                    TextMetrics { id: m1; font.pixelSize: 12; font.weight: 600; text: kindChips.captions[1] }
                                    TextMetrics { id: m2; font.pixelSize: 12; font.weight: 600; text: kindChips.captions[2] }
                                    TextMetrics { id: m3; font.pixelSize: 12; font.weight: 600; text: kindChips.captions[3] }
                                    TextMetrics { id: m4; font.pixelSize: 12; font.weight: 600; text: kindChips.captions[4] }
                                    TextMetrics { id: m5; font.pixelSize: 12; font.weight: 600; text: kindChips.captions[5] }

                                    Repeater {
                                        id: kindRepeater
                                        model: 6
                                        delegate: KindOptionChip {
                                            required property int index
                                            objectName: "kind_chip_" + kindChips.kinds[index]
                                            x: kindChips.chip_x(index)
                                            y: index < 3 ? 0 : 28 + 6
                                            width: Math.max(0, kindChips.preferred[index]
                                                               + kindChips.share[Math.floor(index / 3)])
                                            text: kindChips.captions[index]
                                            active: page.form_kind === kindChips.kinds[index]
                                            onClicked: page.form_kind = kindChips.kinds[index]
                                        }
                                    }
                                }
                            }
                        }

                        // Description, under the title in the first row's left column: the
                        // kind chips need two rows beside the title, and the description takes
                        // the room under it so that the form is no taller.
                        Item {
                            id: descriptionColumn
                            x: 0
                            y: titleColumn.height + 10
                            width: form.half
                            height: descriptionCaption.implicitHeight + 4 + descriptionInput.height
                            PlainLabel {
                                id: descriptionCaption
                                objectName: "description_caption"
                                width: parent.width
                                text: page.description_label
                                font.pixelSize: 11
                                font.weight: 600
                                color: "#7A8A9F"
                            }
                            MemoryFormInput {
                                id: descriptionInput
                                objectName: "description_input"
                                y: descriptionCaption.implicitHeight + 4
                                width: parent.width
                                placeholderText: page.description_placeholder
                            }
                        }

                        // Third row
                        Item {
                            id: row3
                            x: 0
                            y: row1.height + 10
                            width: form.width
                            height: Math.max(tagsColumn.height, sourceColumn.height)

                            Item {
                                id: tagsColumn
                                x: 0
                                width: form.half
                                height: tagsCaption.implicitHeight + 4 + tagsInput.height
                                PlainLabel {
                                    id: tagsCaption
                                    objectName: "tags_caption"
                                    width: parent.width
                                    text: page.tags_label
                                    font.pixelSize: 11
                                    font.weight: 600
                                    color: "#7A8A9F"
                                }
                                MemoryFormInput {
                                    id: tagsInput
                                    objectName: "tags_input"
                                    y: tagsCaption.implicitHeight + 4
                                    width: parent.width
                                    placeholderText: page.tags_placeholder
                                }
                            }
                            Item {
                                id: sourceColumn
                                x: form.half + 10
                                width: form.half
                                height: sourceCaption.implicitHeight + 4 + sourceInput.height
                                PlainLabel {
                                    id: sourceCaption
                                    objectName: "source_caption"
                                    width: parent.width
                                    text: page.source_label
                                    font.pixelSize: 11
                                    font.weight: 600
                                    color: "#7A8A9F"
                                }
                                MemoryFormInput {
                                    id: sourceInput
                                    objectName: "source_input"
                                    y: sourceCaption.implicitHeight + 4
                                    width: parent.width
                                    placeholderText: page.source_placeholder
                                }
                            }
                        }

                        // Store row, aligned to the right edge: status line, 12, store button.
                        Item {
                            id: storeRow
                            objectName: "store_row"
                            x: 0
                            y: row3.y + row3.height + 10
                            width: form.width
                            height: 44

                            PlainLabel {
                                id: statusLine
                                objectName: "status_line"
                                visible: page.status_text !== ""
                                // A failure names its cause, whose length is not ours to choose:
                                // past the room left of the button it elides.
                                width: Math.min(implicitWidth, storeButton.x - 12)
                                x: storeButton.x - 12 - width
                                height: 44
                                elide: Text.ElideRight
                                verticalAlignment: Text.AlignVCenter
                                text: page.status_text
                                font.pixelSize: 11
                                color: page.store_error ? "#D44040" : "#C9A84C"
                            }
                            ToggleButton {
                                id: storeButton
                                objectName: "store_button"
                                x: storeRow.width - 130
                                width: 130
                                height: 44
                                text: page.store_label
                                onClicked: page.store_memory()
                            }
                        }
                    }
                }

                // 2. Kind filter row: seven chips at their preferred widths, from the left.
                Row {
                    id: filterRow
                    objectName: "filter_row"
                    x: 0
                    y: addCard.y + addCard.height + 16
                    width: content.width
                    height: 28
                    spacing: 6

                    readonly property var kinds: ["all", "achievement", "evidence", "reflection",
                                                  "aspiration", "snapshot", "connection"]
                    readonly property var captions: [page.kind_all, page.kind_achievement,
                                                     page.kind_evidence, page.kind_reflection,
                                                     page.kind_aspiration, page.kind_snapshot,
                                                     page.kind_connection]
                    Repeater {
                        model: 7
                        delegate: KindFilterChip {
                            required property int index
                            objectName: "filter_chip_" + filterRow.kinds[index]
                            width: implicitWidth
                            text: filterRow.captions[index]
                            active: page.filter === filterRow.kinds[index]
                            onClicked: page.set_filter(filterRow.kinds[index])
                        }
                    }
                }

                // 3. List card: title line, then the empty line or the list panel.
                Rectangle {
                    id: listCard
                    objectName: "list_card"
                    x: 0
                    y: filterRow.y + filterRow.height + 16
                    width: content.width
                    height: content.height - y - 16
                    color: "#111827"
                    border.width: 1
                    border.color: "#2A3A4F"
                    radius: 8

                    readonly property real body_y: 20 + (listTitleLine.visible ? listTitleLine.implicitHeight + 8 : 0)
                    readonly property real minimum_height: body_y + (page.row_count === 0
                                                                     ? emptyListLine.implicitHeight : 0) + 20

                    PlainLabel {
                        id: listTitleLine
                        objectName: "list_title_line"
                        visible: page.list_title !== ""
                        x: 20
                        y: 20
                        width: listCard.width - 40
                        maximumLineCount: 1
                        text: page.list_title
                        font.pixelSize: 16
                        font.weight: 700
                        color: "#E8EDF3"
                    }

                    PlainLabel {
                        id: emptyListLine
                        objectName: "empty_list_line"
                        visible: page.row_count === 0
                        x: 20
                        y: listCard.body_y
                        width: listCard.width - 40
                        wrapMode: Text.WordWrap
                        text: page.empty_text
                        font.pixelSize: 13
                        color: "#7A8A9F"
                    }

                    // Created afresh each time the list turns from empty to not empty, so it
                    // starts scrolled to the top.
                    Loader {
                        id: listPanelLoader
                        objectName: "memory_list_panel_slot"
                        active: page.row_count > 0
                        visible: active
                        x: 20
                        y: listCard.body_y
                        width: listCard.width - 40
                        height: Math.max(0, listCard.height - 20 - y)
                        sourceComponent: MemoryListPanel {
                            objectName: "memory_list_panel"
                            rows: page.memory_rows
                            onRow_clicked: function(id) { page.open_memory(id) }
                        }
                    }
                }
            }
        }
    }
}
