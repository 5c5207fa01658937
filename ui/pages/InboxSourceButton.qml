import QtQuick

// A share-from choice of the compose form: gold while its source is chosen, navy otherwise. A
// click raises `clicked`; no hover or pressed look, no keyboard focus.
Item {
    id: button

    property string text: ""
    property bool selected: false
    signal clicked()

    width: 110
    height: 34

    Rectangle {
        objectName: "source_button_box"
        anchors.fill: parent
        radius: 6
        color: button.selected ? "#C9A84C" : "#1A2332"
        border.width: 1
        border.color: button.selected ? "#C9A84C" : "#2A3A4F"
    }

    PlainLabel {
        objectName: "source_button_label"
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        text: button.text
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: button.selected ? "#0A0F18" : "#E8EDF3"
    }

    MouseArea {
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
