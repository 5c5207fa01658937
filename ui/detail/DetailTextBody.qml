import QtQuick

// Content view "text": the memory's content as plain text (also the not-found message).
Text {
    property string detail_text

    objectName: "text_body"
    width: 600
    wrapMode: Text.Wrap
    text: detail_text
    textFormat: Text.PlainText
    font.pixelSize: 13
    color: "#E8EDF3"
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
