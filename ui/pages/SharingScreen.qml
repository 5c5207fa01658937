import QtQuick

// Sharing rules page (page id "sharing").
// Stand-in until the page's own screen replaces this file: it declares the page's
// whole interface and shows its title. The window's slot links the properties one
// way (both ways: none)
// and answers or forwards the callbacks.
Item {
    id: page

    property string page_title
    property string page_body
    property string sharing_overview_title: "Privacy Overview"
    property string sharing_label_private: "Private"
    property string sharing_label_shared: "Shared"
    property string sharing_label_revoked: "Revoked"
    property string sharing_summary
    property string sharing_rules_title: "Memory Sharing Rules"
    property string sharing_empty
    property int sharing_private_count
    property int sharing_shared_count
    property int sharing_revoked_count
    property var sharing_rules: []
    property real available_height
    property real content_width

    signal toggle_share(int row)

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
