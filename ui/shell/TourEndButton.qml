import QtQuick

// "End Tour" of the tour bar (70 x 30, no background, no border). Pointer-only.
Item {
    id: button
    signal clicked()
    width: 70
    height: 30

    Text {
        anchors.centerIn: parent
        text: "End Tour"
        textFormat: Text.PlainText
        font.pixelSize: 11
        font.weight: 600
        color: "#506070"
    }
    MouseArea {
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
