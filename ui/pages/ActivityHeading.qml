import QtQuick

// A column heading of the activity table: one line, never elided.
PlainLabel {
    height: 32
    verticalAlignment: Text.AlignVCenter
    color: "#7A8A9F"
    font.pixelSize: 11
    font.weight: Font.DemiBold
}
