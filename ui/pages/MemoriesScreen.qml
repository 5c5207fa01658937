import QtQuick

// Memories page (page id "memories").
// Stand-in until the page's own screen replaces this file: it declares the page's
// whole interface and shows its title. The window's slot links the properties one
// way (both ways: title_text, description_text, tags_text, source_text, form_kind)
// and answers or forwards the callbacks.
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
    property string title_text
    property string description_text
    property string tags_text
    property string source_text
    property string form_kind
    property string status_text
    property bool store_error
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

    width: content_width
    height: available_height

    Text {
        objectName: "page_title_text"
        x: 0; y: 18; width: page.width
        text: "📦  Memories"
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 28
        font.weight: 800
        color: "#F0C040"
    }
}
