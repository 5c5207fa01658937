import QtQuick

// Activity log page (page id "activity").
// Stand-in until the page's own screen replaces this file: it declares the page's
// whole interface and shows its title. The window's slot links the properties one
// way (both ways: none)
// and answers or forwards the callbacks.
Item {
    id: page

    property string title: "Activity Log"
    property string hint: "Every vault operation is logged here. You own this data and can clear it at any time."
    property string empty_text: "No activity recorded yet. Actions will appear here as you use the vault."
    property string clear_label: "Clear Log"
    property string col_time: "Time"
    property string col_source: "Source"
    property string col_outcome: "Outcome"
    property string col_device: "Device"
    property string col_reference: "Reference"
    property var rows: []
    property bool has_entries
    property int entry_count
    property real available_height
    property real content_width

    signal clear_log()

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
