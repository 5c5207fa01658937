import QtQuick

// Content view "text" of the detail overlay: the content as plain text.
Text {
    property string detail_text
    width: 600
    wrapMode: Text.WordWrap
    text: detail_text
    textFormat: Text.PlainText
    font.pixelSize: 13
    color: "#E8EDF3"
}
