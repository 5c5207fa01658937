import QtQuick

// The element tree shared by ActionButton, DangerButton and ToggleButton: a rounded bordered
// box with a centred label, keyboard focus on click and by tab, and Return, keypad Enter or
// Space as a click. The three buttons only choose its colours. There is no hover or pressed
// look; focus changes only the border.
Item {
    id: button

    property string text: ""
    property color fill_color: "transparent"
    property color border_idle: "#2A3A4F"
    property color border_focused: "#E8EDF3"
    property color label_color: "#E8EDF3"
    signal clicked()

    height: 44
    implicitHeight: 44
    implicitWidth: label.implicitWidth + 32
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: button.text
    Accessible.onPressAction: button.clicked()

    Rectangle {
        objectName: "kit_button_box"
        anchors.fill: parent
        radius: 6
        color: button.fill_color
        border.width: 1
        border.color: button.activeFocus ? button.border_focused : button.border_idle
    }

    PlainLabel {
        id: label
        objectName: "kit_button_label"
        anchors.fill: parent
        text: button.text
        color: button.label_color
        font.pixelSize: 12
        font.weight: Font.DemiBold
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    MouseArea {
        anchors.fill: parent
        onClicked: {
            button.forceActiveFocus(Qt.MouseFocusReason)
            button.clicked()
        }
    }

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            event.accepted = true
            button.clicked()
        } else {
            event.accepted = false
        }
    }
}
