import QtQuick
import QtQuick.Controls

// The memory detail overlay: a dimmed backdrop over the whole window and the 680 x 756 frame
// with the header, the tag chips, and a scrolling column of the Content, Metadata and Edit
// Memory cards. It shows its own copies of the detail properties (the window binds them one
// way) and reports clicks only: the backdrop and "×" raise `close_clicked`, the buttons
// `save_clicked`, `delete_clicked` and `confirm_delete_clicked`. The four edit texts are the
// inputs' own texts.
//
// The overlay is a focus scope that takes the keyboard as well as the mouse: `take_focus` (the
// window calls it when the overlay opens) moves focus into it, and a key its own elements leave
// unused stops here, so none reaches the window beneath it.
FocusScope {
    id: overlay

    property string detail_icon
    property string detail_title
    property string detail_kind_label
    property string detail_source
    property string detail_created
    property string detail_updated
    property string detail_id
    property string detail_view
    property var detail_tags: []
    property var detail_fields: []
    property var detail_courses: []
    property var detail_scores: []
    property var detail_reflection_fields: []
    property string detail_text
    property string detail_json
    property string detail_narrative
    property string detail_org_id
    property string detail_visage_ref
    property bool detail_confirm_delete
    property bool detail_status_visible
    property string detail_status

    property alias edit_title: title_box.text
    property alias edit_description: description_box.text
    property alias edit_tags: tags_box.text
    property alias edit_source: source_box.text

    signal close_clicked()
    signal save_clicked()
    signal delete_clicked()
    signal confirm_delete_clicked()

    width: 1240
    height: 820

    // Tab and Backtab go on to the window, which moves focus along the tab stops; the regions
    // beneath are disabled while the overlay is open, so only the overlay's own are left.
    Keys.onPressed: (event) => {
        event.accepted = event.key !== Qt.Key_Tab && event.key !== Qt.Key_Backtab
    }
    Keys.onReleased: (event) => { event.accepted = true }

    // Focus on the overlay itself (no input yet, so typing changes nothing); Tab leads to its
    // inputs and buttons. The inputs show the start of their texts, and the cards start at the
    // top whatever place the memory shown before was left at.
    function take_focus() {
        scroll.contentItem.contentY = 0
        for (const box of [title_box, description_box, tags_box, source_box]) box.show_start()
        overlay.forceActiveFocus(Qt.OtherFocusReason)
    }

    // Backdrop: black at alpha 0xC0; a click outside the frame closes the overlay.
    Rectangle {
        objectName: "detail_backdrop"
        anchors.fill: parent
        color: "#C0000000"

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onClicked: overlay.close_clicked()
            onWheel: (wheel) => { wheel.accepted = true }
        }
    }

    Rectangle {
        id: frame
        objectName: "detail_frame"
        x: 280; y: 32; width: 680; height: 756
        color: "#111827"
        radius: 8
        border.width: 1
        border.color: "#2A3A4F"

        // Takes the clicks inside the frame, so they never reach the backdrop.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }

        // Header row: icon, title column, close box (28 x 28 at the row's top).
        Item {
            id: header_row
            objectName: "detail_header"
            x: 20; y: 20; width: 640
            height: Math.max(28, icon_text.implicitHeight, title_column.natural_height)

            Text {
                id: icon_text
                objectName: "detail_icon"
                x: 0
                height: header_row.height
                verticalAlignment: Text.AlignVCenter
                text: overlay.detail_icon
                textFormat: Text.PlainText
                font.pixelSize: 26
                color: "#E8EDF3"
            }

            Item {
                id: title_column
                readonly property real natural_height: title_text.implicitHeight + 3 + kind_text.implicitHeight
                x: icon_text.implicitWidth + 12
                width: 640 - x - 12 - 28
                height: header_row.height

                Text {
                    id: title_text
                    objectName: "detail_title"
                    y: Math.round((title_column.height - title_column.natural_height) / 2)
                    width: parent.width
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    text: overlay.detail_title
                    textFormat: Text.PlainText
                    font.pixelSize: 16
                    font.weight: 700
                    color: "#E8EDF3"
                }
                Text {
                    id: kind_text
                    objectName: "detail_kind_line"
                    y: title_text.y + title_text.implicitHeight + 3
                    width: parent.width
                    elide: Text.ElideRight
                    text: overlay.detail_source === "" ? overlay.detail_kind_label
                                                        : overlay.detail_kind_label + " · " + overlay.detail_source
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    color: "#7A8A9F"
                }
            }

            Item {
                objectName: "detail_close_button"
                x: 640 - 28; y: 0; width: 28; height: 28
                Text {
                    anchors.centerIn: parent
                    text: "×"
                    textFormat: Text.PlainText
                    font.pixelSize: 22
                    color: "#7A8A9F"
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: overlay.close_clicked()
                }
            }
        }

        // Slot 13: the tag chips, while there are tags.
        Loader {
            id: tag_slot
            objectName: "detail_tag_slot"
            x: 20; y: header_row.y + header_row.height + 12; width: 640
            active: overlay.detail_tags.length > 0
            visible: active
            sourceComponent: DetailTagChips { tags: overlay.detail_tags }
        }

        Rectangle {
            id: rule
            objectName: "detail_rule"
            x: 20; width: 640; height: 1
            y: (tag_slot.active ? tag_slot.y + tag_slot.height : header_row.y + header_row.height) + 12
            color: "#2A3A4F"
        }

        KitScrollView {
            id: scroll
            objectName: "detail_scroll"
            x: 20; width: 640
            y: rule.y + 1 + 12
            height: Math.max(50, 756 - 20 - y)
            clip: true
            contentWidth: 640
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
            contentHeight: card_column.height

            Column {
                id: card_column
                // The cards' heights without the shared room: the bodies that can take a share
                // report theirs, the metadata card never takes one, and the edit card's is summed
                // from its parts.
                readonly property bool content_takes_share: overlay.detail_view === "json"
                    || (overlay.detail_view === "snapshot" && overlay.detail_scores.length > 0)
                readonly property real content_base: {
                    if (overlay.detail_view === "json" && json_slot.item)
                        return 40 + content_heading.height + 8 + json_slot.item.natural_height
                    if (overlay.detail_view === "snapshot" && snapshot_slot.item)
                        return 40 + content_heading.height + 8 + snapshot_slot.item.natural_height
                    return content_card.natural_height
                }
                readonly property real edit_base: 40 + edit_heading.height + 8
                    + title_label.implicitHeight + 4 + 34 + 16
                    + description_label.implicitHeight + 4 + 80 + 16
                    + Math.max(tags_label.implicitHeight, source_label.implicitHeight) + 4 + 34 + 16
                    + 44 + (status_slot.item ? 16 + status_slot.item.height : 0)
                readonly property real natural_height: content_base + 16 + metadata_card.natural_height
                    + 16 + edit_base + 20
                // Room the cards leave in the view: all of it to the edit card, or half of it
                // while the content body can take a share (the JSON box, the score list).
                readonly property real spare: Math.max(0, scroll.height - natural_height)
                readonly property real content_extra: content_takes_share ? spare / 2 : 0
                // The edit card's share goes in thirds to the labels of the title, the
                // description and the tags and source row, so the inputs sit lower under them.
                readonly property real label_extra: (spare - content_extra) / 3

                width: 640
                height: Math.max(scroll.height, natural_height)
                spacing: 16
                bottomPadding: 20

                DetailCard {
                    id: content_card
                    objectName: "detail_content_card"
                    Loader {
                        id: content_heading
                        objectName: "detail_content_heading"
                        sourceComponent: DetailHeading { text: "Content" }
                    }
                    Column {
                        objectName: "detail_body_stack"
                        width: 600
                        spacing: 12

                        Loader {
                            id: snapshot_slot
                            objectName: "detail_snapshot_slot"
                            active: overlay.detail_view === "snapshot"; visible: active
                            sourceComponent: DetailSnapshotBody {
                                detail_scores: overlay.detail_scores
                                detail_fields: overlay.detail_fields
                                extra_height: card_column.content_extra
                            }
                        }
                        Loader {
                            objectName: "detail_achievement_slot"
                            active: overlay.detail_view === "achievement"; visible: active
                            sourceComponent: DetailAchievementBody {
                                detail_visage_ref: overlay.detail_visage_ref
                                detail_courses: overlay.detail_courses
                                detail_org_id: overlay.detail_org_id
                            }
                        }
                        Loader {
                            objectName: "detail_reflection_slot"
                            active: overlay.detail_view === "reflection"; visible: active
                            sourceComponent: DetailReflectionBody {
                                detail_narrative: overlay.detail_narrative
                                detail_reflection_fields: overlay.detail_reflection_fields
                            }
                        }
                        Loader {
                            objectName: "detail_fields_slot"
                            active: overlay.detail_view === "fields"; visible: active
                            sourceComponent: DetailFieldsBody { detail_fields: overlay.detail_fields }
                        }
                        Loader {
                            objectName: "detail_text_slot"
                            active: overlay.detail_view === "text"; visible: active
                            sourceComponent: DetailTextBody { detail_text: overlay.detail_text }
                        }
                        Loader {
                            id: json_slot
                            objectName: "detail_json_slot"
                            active: overlay.detail_view === "json"; visible: active
                            sourceComponent: DetailJsonBody {
                                detail_json: overlay.detail_json
                                extra_height: card_column.content_extra
                            }
                        }
                    }
                }

                DetailCard {
                    id: metadata_card
                    objectName: "detail_metadata_card"
                    Loader {
                        objectName: "detail_metadata_heading"
                        sourceComponent: DetailHeading { text: "Metadata" }
                    }
                    Column {
                        width: 600
                        spacing: 8
                        DetailMetaRow { objectName: "detail_created_row"; label: "Created:"; value: overlay.detail_created }
                        DetailMetaRow { objectName: "detail_updated_row"; label: "Updated:"; value: overlay.detail_updated }
                        DetailMetaRow {
                            objectName: "detail_id_row"
                            label: "ID:"
                            value: overlay.detail_id
                            value_size: 11
                            value_color: "#506070"
                        }
                    }
                }

                DetailCard {
                    id: edit_card
                    objectName: "detail_edit_card"
                    Loader {
                        id: edit_heading
                        objectName: "detail_edit_heading"
                        sourceComponent: DetailHeading { text: "Edit Memory" }
                    }
                    Column {
                        objectName: "detail_edit_form"
                        width: 600
                        spacing: 16

                        Column {
                            spacing: 4
                            DetailFieldLabel {
                                id: title_label
                                width: 600; extra_height: card_column.label_extra
                                text: "Title"
                            }
                            DetailEditBox {
                                id: title_box
                                objectName: "edit_title_box"
                                width: 600; height: 34
                                accessible_label: "Title"
                            }
                        }
                        Column {
                            spacing: 4
                            DetailFieldLabel {
                                id: description_label
                                width: 600; extra_height: card_column.label_extra
                                text: "Description"
                            }
                            DetailEditBox {
                                id: description_box
                                objectName: "edit_description_box"
                                width: 600; height: 80
                                wrap: true
                                accessible_label: "Description"
                            }
                        }
                        Row {
                            spacing: 12
                            Column {
                                spacing: 4
                                DetailFieldLabel {
                                    id: tags_label
                                    width: 294; extra_height: card_column.label_extra
                                    text: "Tags"
                                }
                                DetailEditBox {
                                    id: tags_box
                                    objectName: "edit_tags_box"
                                    width: 294; height: 34
                                    accessible_label: "Tags"
                                }
                            }
                            Column {
                                spacing: 4
                                DetailFieldLabel {
                                    id: source_label
                                    width: 294; extra_height: card_column.label_extra
                                    text: "Source"
                                }
                                DetailEditBox {
                                    id: source_box
                                    objectName: "edit_source_box"
                                    width: 294; height: 34
                                    accessible_label: "Source"
                                }
                            }
                        }
                        // Buttons row: Save at 0, Delete (120) or Confirm Delete (140) at the
                        // right end.
                        Item {
                            objectName: "detail_button_row"
                            width: 600; height: 44

                            ActionButton {
                                objectName: "save_button"
                                x: 0; width: 120
                                text: "Save Changes"
                                onClicked: overlay.save_clicked()
                            }
                            Loader {
                                objectName: "detail_delete_slot"
                                x: 600 - 120
                                active: !overlay.detail_confirm_delete; visible: active
                                sourceComponent: ActionButton {
                                    objectName: "delete_button"
                                    width: 120
                                    text: "Delete"
                                    onClicked: overlay.delete_clicked()
                                }
                            }
                            Loader {
                                objectName: "detail_confirm_delete_slot"
                                x: 600 - 140
                                active: overlay.detail_confirm_delete; visible: active
                                sourceComponent: DangerButton {
                                    objectName: "confirm_delete_button"
                                    width: 140
                                    text: "Confirm Delete"
                                    onClicked: overlay.confirm_delete_clicked()
                                }
                            }
                        }
                        Loader {
                            id: status_slot
                            objectName: "detail_status_slot"
                            active: overlay.detail_status_visible; visible: active
                            sourceComponent: Text {
                                objectName: "detail_status_line"
                                width: 600
                                wrapMode: Text.Wrap
                                text: overlay.detail_status
                                textFormat: Text.PlainText
                                font.pixelSize: 13
                                color: "#C9A84C"
                            }
                        }
                    }
                }
            }
        }
    }
}
