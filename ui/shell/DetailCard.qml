import QtQuick

// A card of the detail overlay: 640 wide, #111827 with a 1 px #2A3A4F border and radius 8;
// its children form a column inset 20 (600 wide) with spacing 8.
Rectangle {
    id: card

    default property alias content: inner.data
    readonly property real natural_height: inner.implicitHeight + 40

    width: 640
    height: natural_height
    color: "#111827"
    radius: 8
    border.width: 1
    border.color: "#2A3A4F"

    Column {
        id: inner
        x: 20; y: 20; width: 600
        spacing: 8
    }
}
