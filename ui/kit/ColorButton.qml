import QtQuick

// A bordered button whose fill, border and label colours its user sets; always 32 high, as
// wide as its user makes it. An unset colour draws nothing. The label keeps its natural size,
// centred, so a label wider than the button spills over both edges evenly. No focus, no keys,
// no states: a click raises `clicked`, and the user decides what that does.
Item {
    id: button

    property color bg_color: "transparent"
    property color text_color: "transparent"
    property color border_color: "transparent"
    property string text: ""
    signal clicked()

    height: 32
    implicitHeight: 32

    Rectangle {
        objectName: "color_button_box"
        anchors.fill: parent
        radius: 8
        color: button.bg_color
        border.width: 1
        border.color: button.border_color
    }

    PlainLabel {
        id: label
        objectName: "color_button_label"
        text: button.text
        color: button.text_color
        font.pixelSize: 13
        font.weight: Font.Bold
        x: (button.width - width) / 2
        y: (button.height - height) / 2
    }

    MouseArea {
        objectName: "color_button_area"
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
