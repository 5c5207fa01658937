import QtQuick

// Heading of a card of the detail overlay ("Content", "Metadata", "Edit Memory").
Text {
    width: 600
    textFormat: Text.PlainText
    font.pixelSize: 16
    font.weight: 700
    color: "#E8EDF3"
}
