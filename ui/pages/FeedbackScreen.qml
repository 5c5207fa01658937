import QtQuick

// Feedback page (page id "feedback").
// Stand-in until the page's own screen replaces this file: it declares the page's
// whole interface and shows its title. The window's slot links the properties one
// way (both ways: message)
// and answers or forwards the callbacks.
Item {
    id: page

    property string title
    property string hint
    property string message_placeholder
    property string save_label
    property string cancel_label: "Cancel"
    property string message
    property real available_height
    property real content_width

    signal submit()
    signal cancel()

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
