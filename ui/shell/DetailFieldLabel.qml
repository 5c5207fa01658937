import QtQuick

// Label above an input of the detail overlay's edit form. `extra_height` makes it taller (its
// text stays at the top), which moves the input under it down.
Text {
    property real extra_height: 0

    height: implicitHeight + extra_height
    textFormat: Text.PlainText
    font.pixelSize: 11
    font.weight: 600
    color: "#7A8A9F"
}
