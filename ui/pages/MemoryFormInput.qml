import QtQuick
import QtQuick.Controls

// The single-line input of the add form, in the window's dark palette. It handles no key of
// its own: Enter does nothing here.
TextField {
    id: input
    // No limit of its own: what is typed or set is kept whole (the toolkit's default is 32,767).
    maximumLength: 2147483647
    color: "#E8EDF3"
    placeholderTextColor: "#7A8A9F"
    selectionColor: "#C9A84C"
    selectedTextColor: "#0A0F18"
    font.pixelSize: 13
    leftPadding: 10
    rightPadding: 10
    background: Rectangle {
        implicitHeight: 36
        color: "#0D1320"
        radius: 6
        border.width: 1
        border.color: input.activeFocus ? "#C9A84C" : "#2A3A4F"
    }
}
