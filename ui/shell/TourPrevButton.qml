import QtQuick

// "← Prev" of the tour bar (64 x 30). Pointer-only.
Item {
    id: button
    signal clicked()
    width: 64
    height: 30

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: "#1A2332"
        border.width: 1
        border.color: "#2A3A4F"
    }
    Text {
        anchors.centerIn: parent
        text: "← Prev"
        textFormat: Text.PlainText
        font.pixelSize: 12
        font.weight: 600
        color: "#E8EDF3"
    }
    MouseArea {
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
