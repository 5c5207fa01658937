import QtQuick

// The story page's bordered button: a centred label, 28 high, as wide as its label with a
// margin on each side and never narrower than 72. A click raises `clicked`; it takes no focus
// and has no hover or pressed look.
Item {
    id: button

    property string text: ""
    signal clicked()

    implicitWidth: Math.max(72, label.implicitWidth + 24)
    implicitHeight: 28
    height: 28

    Rectangle {
        objectName: "record_button_frame"
        anchors.fill: parent
        color: "transparent"
        border.width: 1
        border.color: "#2A3A4F"
        radius: 6
    }

    PlainLabel {
        id: label
        objectName: "record_button_label"
        x: (button.width - width) / 2
        y: (28 - height) / 2
        text: button.text
        font.pixelSize: 12
        font.weight: 600
        color: "#E8EDF3"
    }

    MouseArea {
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
