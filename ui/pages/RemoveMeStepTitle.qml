import QtQuick

// The one-line title of a step block of the "Remove Me" page.
PlainLabel {
    objectName: "step_title"
    color: "#C9A84C"
    font.pixelSize: 15
    font.weight: Font.Bold
}
