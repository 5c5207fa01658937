import QtQuick

// Inbox page (page id "inbox").
// Stand-in until the page's own screen replaces this file: it declares the page's
// whole interface and shows its title. The window's slot links the properties one
// way (both ways: compose_note, compose_selected_id, compose_source, compose_to, inbox_selected_index, inbox_tab)
// and answers or forwards the callbacks.
Item {
    id: page

    property string page_title
    property string inbox_count_text
    property string inbox_accept_all
    property string inbox_tab: "inbound"
    property string inbox_tab_inbound: "Inbound"
    property string inbox_tab_outbound: "Outbound"
    property string inbox_tab_compose: "New Message"
    property real content_width
    property real available_height
    property var inbox_items: []
    property string inbox_empty_title
    property string inbox_empty
    property string inbox_from
    property int inbox_selected_index: -1
    property string inbox_selected_id
    property string inbox_detail_title
    property string inbox_detail_source
    property string inbox_detail_kind
    property string inbox_detail_date
    property string inbox_detail_tags
    property string inbox_detail_content
    property string inbox_reject
    property string inbox_accept_into_vault
    property var outbound_items: []
    property string inbox_outbound_empty: "Nothing sent yet. Use New Message to share memories or your story."
    property string inbox_outbound_to_prefix: "To: "
    property string compose_source: "memories"
    property var compose_items: []
    property string compose_selected_id
    property string compose_to
    property string compose_note
    property string inbox_compose_share_from: "Share from:"
    property string inbox_compose_memories: "Memories"
    property string inbox_compose_story: "My Story"
    property string inbox_compose_no_items: "No items available."
    property string inbox_compose_nothing_selected: "Select an item above to include it."
    property string inbox_compose_to: "To:"
    property string inbox_compose_to_placeholder: "Recipient name or email"
    property string inbox_compose_note: "Note:"
    property string inbox_compose_note_placeholder: "Add a note (optional)"
    property string inbox_compose_send: "Send"

    signal select_inbox_item(int index)
    signal accept_inbox_item(string id)
    signal reject_inbox_item(string id)
    signal accept_all_inbox()
    signal compose_source_selected(string source)
    signal send_message()

    width: content_width
    height: available_height

    Text {
        objectName: "page_title_text"
        x: 0; y: 18; width: page.width
        text: page.page_title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 28
        font.weight: 800
        color: "#F0C040"
    }
}
