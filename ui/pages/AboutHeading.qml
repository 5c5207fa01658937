import QtQuick

// The one-line heading that opens a card of the about page's tabs: 16 px bold light text,
// never wrapped; a text wider than the heading is cut at its right edge. The cards size
// themselves so that the whole text fits.
PlainLabel {
    color: "#E8EDF3"
    font.pixelSize: 16
    font.weight: Font.Bold
    wrapMode: Text.NoWrap
    clip: true
    height: Math.ceil(implicitHeight)
}
