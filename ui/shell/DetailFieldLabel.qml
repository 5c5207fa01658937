import QtQuick

// Label above an input of the detail overlay's edit form.
Text {
    textFormat: Text.PlainText
    font.pixelSize: 11
    font.weight: 600
    color: "#7A8A9F"
}
