import QtQuick

// A button of the "Remove Me" page: a rounded face with a centred one-line label and a touch
// area. A face given `min_width` grows past it to hold its whole label with 8 px each side.
// Pointer only: no focus, no hover or pressed look. While not enabled it ignores clicks; its
// user picks the dimmed colours.
Rectangle {
    id: button

    property alias text: label.text
    property alias font: label.font
    property alias label_color: label.color
    property color border_color: "#2A3A4F"
    property real min_width: 0
    signal clicked()

    implicitWidth: Math.max(button.min_width, Math.ceil(label.implicitWidth) + 16)

    radius: 6
    border.width: 1
    border.color: button.border_color

    PlainLabel {
        id: label
        objectName: "remove_button_label"
        anchors.centerIn: parent
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: 12
    }

    MouseArea {
        objectName: "remove_button_touch"
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
