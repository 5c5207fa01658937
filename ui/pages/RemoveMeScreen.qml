import QtQuick
import QtQuick.Controls

// The "Remove Me" page (page id "remove_me"): the header, the warning box and four steps:
// export, delete one kind, delete all memories, destroy the vault. Steps 2, 3 and 4 take two
// clicks: the first arms a confirmation, Confirm raises the callback and then disarms, Cancel
// disarms. The three confirmations are the page's own state, independent of each other, and
// start disarmed each time the page is created.
Item {
    id: page

    property string title: "Remove Me"
    property string warning: "All delete actions below are permanent and irreversible."
    property string step1_title: "Step 1: Export Your Data"
    property string step1_hint: "Download a portable backup before deleting anything."
    property string step1_button: "Download Backup (not encrypted)"
    property string step2_title: "Step 2: Selective Deletion"
    property string step2_memories_label: "memories stored"
    property string step3_title: "Step 3: Delete All Memories"
    property string step3_button: "Delete All Memories"
    property string step4_title: "Step 4: Destroy Vault"
    property string step4_hint: "Removes everything: keys, profile, activity, and all memories."
    property string step4_button: "Destroy Everything"
    property string delete_kind_button: "Delete"
    property string confirm_label: "Confirm?"
    property string cancel_label: "Cancel"
    property int memory_count
    property var kinds: []
    property bool export_done
    property string export_status
    // The export's outcome was a failure: its line shows in the error colour.
    property bool export_error: false
    // The error of the last destroy that failed, empty otherwise.
    property string destroy_status
    // What the last delete of a kind / of all memories could not remove, empty otherwise.
    property string delete_kind_status
    property string delete_all_status
    property real available_height
    property real content_width
    property bool confirm_delete_all
    property bool confirm_destroy
    property int pending_kind_index: -1

    signal export_backup()
    signal delete_kind(int row)
    signal delete_all()
    signal destroy_vault()

    width: content_width
    height: available_height

    // Each confirm raises its callback and disarms only after it has returned. The handler
    // replaces the page's lists while it runs, so the sequence lives here on the page and not
    // in the element that was clicked.
    function confirm_kind(row) {
        page.delete_kind(row)
        page.pending_kind_index = -1
    }
    function confirm_delete_all_memories() {
        page.delete_all()
        page.confirm_delete_all = false
    }
    function confirm_destroy_vault() {
        page.destroy_vault()
        page.confirm_destroy = false
    }

    KitScrollView {
        id: scroller
        objectName: "remove_me_scroll"
        anchors.fill: parent
        clip: true
        contentWidth: availableWidth
        contentHeight: column.implicitHeight
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

        Column {
            id: column
            objectName: "remove_me_column"
            x: Math.max(0, (scroller.availableWidth - page.content_width) / 2)
            width: page.content_width
            topPadding: 18
            bottomPadding: 20
            spacing: 14

            PageHeader {
                objectName: "remove_me_header"
                width: column.width
                height: 73
                title: page.title
                body: page.warning
                action_label: ""
            }

            // Warning box.
            Rectangle {
                id: warningBox
                objectName: "remove_me_warning_box"
                width: column.width
                height: warningRow.implicitHeight + 28
                color: "#140F0F"
                border.width: 1
                border.color: "#3A1A1A"
                radius: 10

                Row {
                    id: warningRow
                    x: 14
                    y: 14
                    spacing: 10

                    PlainLabel {
                        id: warningIcon
                        objectName: "remove_me_warning_icon"
                        height: warningText.implicitHeight
                        verticalAlignment: Text.AlignVCenter
                        text: "🚨"
                        font.pixelSize: 20
                    }
                    Column {
                        id: warningText
                        anchors.verticalCenter: parent.verticalCenter
                        width: warningBox.width - 28 - 10 - warningIcon.implicitWidth
                        spacing: 4

                        PlainLabel {
                            objectName: "remove_me_warning_heading"
                            width: parent.width
                            text: page.title
                            color: "#C03A3A"
                            font.pixelSize: 18
                            font.weight: Font.Bold
                        }
                        PlainLabel {
                            objectName: "remove_me_warning_text"
                            width: parent.width
                            text: page.warning
                            color: "#9A7070"
                            font.pixelSize: 12
                            wrapMode: Text.WordWrap
                        }
                    }
                }
            }

            // Step 1: export.
            RemoveMeStepBlock {
                id: step1
                objectName: "remove_me_step1"
                width: column.width

                RemoveMeStepTitle { width: step1.inner_width; text: page.step1_title }
                RemoveMeStepHint { width: step1.inner_width; text: page.step1_hint; color: "#7A8A9F" }
                RemoveMeButton {
                    objectName: "export_button"
                    width: step1.inner_width
                    height: 34
                    color: "#1A2332"
                    border_color: "#2A3A4F"
                    text: page.step1_button
                    label_color: "#C9A84C"
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    onClicked: page.export_backup()
                }
                Loader {
                    width: step1.inner_width
                    active: page.export_done
                    visible: active
                    sourceComponent: RemoveMeStepHint {
                        objectName: "export_status_line"
                        text: page.export_status
                        color: page.export_error ? "#D44040" : "#4CAF7A"
                    }
                }
            }

            // Step 2: one kind at a time.
            RemoveMeStepBlock {
                id: step2
                objectName: "remove_me_step2"
                width: column.width

                RemoveMeStepTitle { width: step2.inner_width; text: page.step2_title }
                PlainLabel {
                    objectName: "memory_count_line"
                    width: step2.inner_width
                    text: page.memory_count + " " + page.step2_memories_label
                    color: "#7A8A9F"
                    font.pixelSize: 12
                }
                // The rows are kept by position: a new list of the same length (the controller
                // always sends the six kinds) updates them in place. Rebuilding them would destroy
                // the row whose Confirm is still running when the handler replaces the list.
                Repeater {
                    model: page.kinds ? page.kinds.length : 0
                    delegate: RemovalKindItem {
                        required property int index
                        readonly property var record: page.kinds[index] || ({})
                        objectName: "kind_row_" + index
                        width: step2.inner_width
                        icon: record.icon !== undefined ? record.icon : ""
                        label: record.label !== undefined ? record.label : ""
                        count: record.count !== undefined ? record.count : 0
                        armed: page.pending_kind_index === index
                        delete_label: page.delete_kind_button
                        confirm_label: page.confirm_label
                        cancel_label: page.cancel_label
                        onArm: page.pending_kind_index = index
                        onDisarm: page.pending_kind_index = -1
                        onConfirm: page.confirm_kind(index)
                    }
                }
                Loader {
                    width: step2.inner_width
                    active: page.delete_kind_status !== ""
                    visible: active
                    sourceComponent: RemoveMeStepHint {
                        objectName: "delete_kind_status_line"
                        text: page.delete_kind_status
                        color: "#FF6060"
                    }
                }
            }

            // Step 3: every memory.
            RemoveMeStepBlock {
                id: step3
                objectName: "remove_me_step3"
                width: column.width

                RemoveMeStepTitle { width: step3.inner_width; text: page.step3_title }
                Loader {
                    width: step3.inner_width
                    active: !page.confirm_delete_all
                    visible: active
                    sourceComponent: RemoveMeButton {
                        objectName: "delete_all_button"
                        height: 34
                        enabled: page.memory_count > 0
                        color: enabled ? "#1A2332" : "#0F1520"
                        border_color: enabled ? "#2A3A4F" : "#1A1A2A"
                        text: page.step3_button + " (" + page.memory_count + ")"
                        label_color: enabled ? "#C9A84C" : "#3A4050"
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        onClicked: page.confirm_delete_all = true
                    }
                }
                Loader {
                    width: step3.inner_width
                    active: page.confirm_delete_all
                    visible: active
                    sourceComponent: RemoveMeConfirmRow {
                        objectName: "delete_all_confirm"
                        question: "⚠ " + page.confirm_label + " Delete all " + page.memory_count + " memories?"
                        confirm_label: page.confirm_label
                        cancel_label: page.cancel_label
                        onConfirm: page.confirm_delete_all_memories()
                        onCancel: page.confirm_delete_all = false
                    }
                }
                Loader {
                    width: step3.inner_width
                    active: page.delete_all_status !== ""
                    visible: active
                    sourceComponent: RemoveMeStepHint {
                        objectName: "delete_all_status_line"
                        text: page.delete_all_status
                        color: "#FF6060"
                    }
                }
            }

            // Step 4: the whole vault.
            RemoveMeStepBlock {
                id: step4
                objectName: "remove_me_step4"
                width: column.width
                color: "#140F0F"
                border.color: "#3A1A1A"

                RemoveMeStepTitle { width: step4.inner_width; text: page.step4_title; color: "#C03A3A" }
                RemoveMeStepHint { width: step4.inner_width; text: page.step4_hint; color: "#9A7070" }
                Loader {
                    width: step4.inner_width
                    active: !page.confirm_destroy
                    visible: active
                    sourceComponent: RemoveMeButton {
                        objectName: "destroy_button"
                        height: 34
                        color: "#220A0A"
                        border_color: "#6A1A1A"
                        text: page.step4_button
                        label_color: "#E07070"
                        font.pixelSize: 13
                        font.weight: Font.Bold
                        onClicked: page.confirm_destroy = true
                    }
                }
                Loader {
                    width: step4.inner_width
                    active: page.confirm_destroy
                    visible: active
                    sourceComponent: RemoveMeConfirmRow {
                        objectName: "destroy_confirm"
                        question: "☠ Absolutely irreversible. " + page.confirm_label
                                  + (page.confirm_label.endsWith("?") ? "" : "?")
                        question_color: "#C03A3A"
                        question_weight: Font.Bold
                        confirm_fill: "#3A0000"
                        confirm_text_color: "#FF6060"
                        confirm_label: page.confirm_label
                        cancel_label: page.cancel_label
                        onConfirm: page.confirm_destroy_vault()
                        onCancel: page.confirm_destroy = false
                    }
                }
                Loader {
                    width: step4.inner_width
                    active: page.destroy_status !== ""
                    visible: active
                    sourceComponent: RemoveMeStepHint {
                        objectName: "destroy_status_line"
                        text: page.destroy_status
                        color: "#FF6060"
                    }
                }
            }

            Item {
                objectName: "remove_me_spacer"
                width: column.width
                height: 20
            }
        }
    }
}
