import QtQuick

// Dashboard page (page id "home").
// Stand-in until the page's own screen replaces this file: it declares the page's
// whole interface and shows its title. The window's slot links the properties one
// way (both ways: none)
// and answers or forwards the callbacks.
Item {
    id: page

    property real available_height
    property real content_width
    property string inbox_alert
    property string inbox_detail
    property string kind_achievement
    property string kind_aspiration
    property string kind_connection
    property string kind_evidence
    property string kind_reflection
    property string kind_snapshot
    property string lock_label
    property string owner_name
    property string quick_actions_title
    property string quick_activity_label
    property string quick_memories_label
    property string quick_profile_label
    property string quick_settings_label
    property string recent_activity_empty
    property string recent_activity_title
    property var recent_memories: []
    property string stat_achievement
    property string stat_aspiration
    property string stat_connection
    property string stat_evidence
    property string stat_reflection
    property string stat_snapshot
    property string stat_total
    property string vault_header
    property string vault_info
    property string view_all_label

    signal lock_vault()
    signal open_inbox()
    signal open_page(string page_id)

    width: content_width
    height: available_height

    Text {
        objectName: "page_title_text"
        x: 0; y: 18; width: page.width
        text: "Dashboard"
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 28
        font.weight: 800
        color: "#F0C040"
    }
}
