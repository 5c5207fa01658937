import QtQuick

// A column head of the about page's package list: 11 px bold grey-blue, one line.
PlainLabel {
    font.pixelSize: 11
    font.weight: Font.Bold
    color: "#7A8A9F"
}
