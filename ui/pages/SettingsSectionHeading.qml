import QtQuick

// The one-line heading of a settings card.
PlainLabel {
    color: "#E8EDF3"
    font.pixelSize: 16
    font.weight: Font.Bold
}
