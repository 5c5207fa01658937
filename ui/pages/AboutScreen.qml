import QtQuick

// About page (page id "about").
// Stand-in until the page's own screen replaces this file: it declares the page's
// whole interface and shows its title. The window's slot links the properties one
// way (both ways: active_tab, selected_package)
// and answers or forwards the callbacks.
Item {
    id: page

    property string active_tab: "support"
    property string col_category
    property string col_package
    property string col_scopes
    property string endpoint_body
    property string endpoint_label
    property string exchange_title
    property string manifest_body
    property string manifest_title
    property string mission_body
    property string mission_title
    property string page_body
    property string support_contact
    property string support_title
    property string tab_connections
    property string tab_manifest
    property string tab_principles
    property string tab_support
    property string title
    property var packages: []
    property int selected_package: -1
    property real content_width
    property real available_height

    signal open_feedback()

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
