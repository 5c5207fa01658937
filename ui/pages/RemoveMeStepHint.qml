import QtQuick

// A word-wrapped 12-pixel line of a step block: hints and status lines.
PlainLabel {
    font.pixelSize: 12
    wrapMode: Text.WordWrap
}
