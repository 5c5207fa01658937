import QtQuick

// Settings page (page id "settings").
// Stand-in until the page's own screen replaces this file: it declares the page's
// whole interface and shows its title. The window's slot links the properties one
// way (both ways: none)
// and answers or forwards the callbacks.
Item {
    id: page

    property string title
    property string body
    property string language_title
    property string language_hint
    property string option_en
    property string option_es
    property string option_fr
    property string option_de
    property string language_selected
    property string language_status
    property string privacy_section
    property string privacy_section_hint
    property string apps_section
    property string apps_section_hint
    property string passphrase_section
    property string passphrase_section_hint
    property string export_section
    property string export_section_hint
    property string remove_section
    property string remove_section_hint
    property string remove_open: "Open Remove Me"
    property real available_height
    property real content_width

    signal change_language(string code)
    signal open_remove_me()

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
