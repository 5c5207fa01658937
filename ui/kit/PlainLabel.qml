import QtQuick

// The label every text that shows data uses: plain text only, so markup in a title, a tag or an
// inbox item shows literally and never loads anything.
Text {
    textFormat: Text.PlainText
    color: "#E8EDF3"
    font.pixelSize: 13
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
