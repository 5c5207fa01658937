import QtQuick

// A kind choice of the add form: gold frame while chosen.
Rectangle {
    id: chip

    property bool active: false
    property string text
    signal clicked()

    implicitWidth: caption.implicitWidth + 20
    implicitHeight: 28
    height: 28
    radius: 6
    color: active ? "#1A2332" : "#111827"
    border.width: 1
    border.color: active ? "#C9A84C" : "#2A3A4F"

    PlainLabel {
        id: caption
        x: 10
        width: Math.max(0, chip.width - 20)
        height: chip.height
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        text: chip.text
        font.pixelSize: 12
        font.weight: 600
        color: chip.active ? "#C9A84C" : "#E8EDF3"
    }

    MouseArea {
        anchors.fill: parent
        onClicked: chip.clicked()
    }
}
