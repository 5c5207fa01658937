import QtQuick

// The inbox page (page id "inbox"): the header with the count line and the accept-all action,
// the tab bar, and the content of the chosen tab (the inbound or outbound cards or their empty
// states, or the compose form); the item detail panel over the page while an item is selected. Everything shown comes in through
// the properties; the tab, the selection and the compose fields are in-out properties (linked
// both ways by the slot); what the owner does leaves through the six signals.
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

    readonly property int inbound_count: inbox_items ? inbox_items.length : 0
    readonly property int outbound_count: outbound_items ? outbound_items.length : 0
    readonly property bool detail_open: inbox_selected_index >= 0

    // The owner's actions. Each runs here, on the page, because a callback may replace the list
    // whose card raised it.
    function choose_tab(tab) {
        inbox_tab = tab
        if (tab === "compose") compose_source_selected(compose_source)
    }
    function select_card(index) {
        inbox_selected_index = index
        select_inbox_item(index)
    }
    function choose_source(source) {
        compose_source = source
        compose_source_selected(source)
    }
    function choose_item(id) { compose_selected_id = id }
    function close_detail() { inbox_selected_index = -1 }
    function accept_selected() { accept_inbox_item(inbox_selected_id) }
    function reject_selected() { reject_inbox_item(inbox_selected_id) }

    width: content_width
    height: available_height

    // Page column: 18 above the header, then the tab bar, the divider and the tab's content,
    // which ends 16 above the bottom.
    Item {
        id: column
        objectName: "inbox_column"
        width: page.content_width
        height: page.available_height

        PageHeader {
            id: header
            objectName: "inbox_header"
            y: 18
            width: column.width
            height: implicitHeight
            title: page.page_title
            body: page.inbox_count_text
            action_label: page.inbox_tab === "inbound" && page.inbound_count > 0 ? page.inbox_accept_all : ""
            onAction: page.accept_all_inbox()
        }

        Item {
            id: tabBar
            objectName: "inbox_tab_bar"
            y: header.y + header.height
            width: column.width
            height: 42

            InboxTabButton {
                objectName: "inbox_tab_inbound"
                x: 0
                y: 6
                width: 130
                active: page.inbox_tab === "inbound"
                text: page.inbox_tab_inbound + (page.inbound_count > 0 ? " (" + page.inbound_count + ")" : "")
                onClicked: page.choose_tab("inbound")
            }
            InboxTabButton {
                objectName: "inbox_tab_outbound"
                x: 130 + 4
                y: 6
                width: 110
                active: page.inbox_tab === "outbound"
                text: page.inbox_tab_outbound + (page.outbound_count > 0 ? " (" + page.outbound_count + ")" : "")
                onClicked: page.choose_tab("outbound")
            }
            InboxTabButton {
                objectName: "inbox_tab_compose"
                x: 130 + 4 + 110 + 4
                y: 6
                width: 130
                active: page.inbox_tab === "compose"
                text: "✉  " + page.inbox_tab_compose
                onClicked: page.choose_tab("compose")
            }
        }

        Rectangle {
            objectName: "inbox_divider"
            y: tabBar.y + tabBar.height
            width: column.width
            height: 1
            color: "#1E2430"
        }

        // The tab's content: at most one of the trees exists.
        Item {
            id: tabContent
            objectName: "inbox_tab_content"
            y: tabBar.y + tabBar.height + 1
            width: column.width
            height: Math.max(0, column.height - 16 - y)

            Loader {
                objectName: "inbound_empty_slot"
                active: page.inbox_tab === "inbound" && page.inbound_count === 0
                visible: active
                width: tabContent.width
                height: item ? Math.max(tabContent.height, item.implicitHeight) : 0
                sourceComponent: InboxInboundEmpty {
                    objectName: "inbound_empty"
                    empty_title: page.inbox_empty_title
                    empty_text: page.inbox_empty
                }
            }

            Loader {
                objectName: "inbound_list_slot"
                active: page.inbox_tab === "inbound" && page.inbound_count > 0
                visible: active
                width: tabContent.width
                height: tabContent.height
                sourceComponent: InboxInboundList {
                    objectName: "inbound_list"
                    rows: page.inbox_items
                    from_word: page.inbox_from
                    onCard_clicked: (index) => page.select_card(index)
                }
            }

            Loader {
                objectName: "outbound_empty_slot"
                active: page.inbox_tab === "outbound" && page.outbound_count === 0
                visible: active
                width: tabContent.width
                height: item ? Math.max(tabContent.height, item.implicitHeight) : 0
                sourceComponent: InboxOutboundEmpty {
                    objectName: "outbound_empty"
                    hint: page.inbox_outbound_empty
                }
            }

            Loader {
                objectName: "outbound_list_slot"
                active: page.inbox_tab === "outbound" && page.outbound_count > 0
                visible: active
                width: tabContent.width
                height: tabContent.height
                sourceComponent: InboxOutboundList {
                    objectName: "outbound_list"
                    rows: page.outbound_items
                    to_prefix: page.inbox_outbound_to_prefix
                }
            }

            Loader {
                objectName: "compose_slot"
                active: page.inbox_tab === "compose"
                visible: active
                width: tabContent.width
                height: tabContent.height
                sourceComponent: InboxComposeForm {
                    objectName: "compose_form"
                    inbox: page
                }
            }
        }
    }

    InboxDetailPanel {
        id: detail
        objectName: "inbox_detail"
        visible: page.detail_open
        width: page.content_width
        height: page.available_height
        detail_title: page.inbox_detail_title
        meta_line: page.inbox_detail_source + " - " + page.inbox_detail_kind + " - " + page.inbox_detail_date
        detail_tags: page.inbox_detail_tags
        detail_content: page.inbox_detail_content
        reject_label: page.inbox_reject
        accept_label: page.inbox_accept_into_vault
        onClose_clicked: page.close_detail()
        onReject_clicked: page.reject_selected()
        onAccept_clicked: page.accept_selected()
    }
}
