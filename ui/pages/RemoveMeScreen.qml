import QtQuick

// "Remove Me" page (page id "remove_me").
// Stand-in until the page's own screen replaces this file: it declares the page's
// whole interface and shows its title. The window's slot links the properties one
// way (both ways: none)
// and answers or forwards the callbacks.
Item {
    id: page

    property string title: "Remove Me"
    property string warning: "All delete actions below are permanent and irreversible."
    property string step1_title: "Step 1: Export Your Data"
    property string step1_hint: "Download a portable backup before deleting anything."
    property string step1_button: "Download Encrypted Backup"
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

    Text {
        objectName: "page_title_text"
        x: 0; y: 18; width: page.width
        text: page.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 28
        font.weight: 800
        color: "#F0C040"
    }
}
