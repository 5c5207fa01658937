import QtQuick

// A kind filter of the memory list: a filled pill while it is the current filter.
Rectangle {
    id: chip

    property bool active: false
    property string text
    signal clicked()

    implicitWidth: caption.implicitWidth + 20
    implicitHeight: 28
    height: 28
    radius: 6
    color: active ? "#1A2332" : "transparent"
    border.width: 0

    PlainLabel {
        id: caption
        x: 10
        width: Math.max(0, chip.width - 20)
        height: chip.height
        verticalAlignment: Text.AlignVCenter
        text: chip.text
        font.pixelSize: 12
        font.weight: 600
        color: chip.active ? "#C9A84C" : "#7A8A9F"
    }

    MouseArea {
        anchors.fill: parent
        onClicked: chip.clicked()
    }
}
