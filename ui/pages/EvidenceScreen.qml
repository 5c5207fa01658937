import QtQuick

// Evidence page (page id "evidence").
// Stand-in until the page's own screen replaces this file: it declares the page's
// whole interface and shows its title. The window's slot links the properties one
// way (both ways: none)
// and answers or forwards the callbacks.
Item {
    id: page

    property string page_title
    property string page_body
    property real available_height
    property real content_width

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
