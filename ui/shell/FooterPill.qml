import QtQuick

// A bordered pill of the footer bar: a navigation pill (about, feedback, settings), the Guide
// button or the Quit button. The label fills the pill and is centred by its own alignment. The
// colours are given by the user; pointer-only like the header pills.
Item {
    id: pill

    property string label
    property color fill: "transparent"
    property color border_color: "transparent"
    property color label_color: "#E8EDF3"
    property int radius: 6
    property int font_size: 12
    property int font_weight: 600

    signal activated()

    height: 30

    Rectangle {
        anchors.fill: parent
        radius: pill.radius
        color: pill.fill
        border.width: 1
        border.color: pill.border_color
    }

    Text {
        objectName: "label"
        anchors.fill: parent
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: pill.label
        textFormat: Text.PlainText
        font.pixelSize: pill.font_size
        font.weight: pill.font_weight
        color: pill.label_color
    }

    MouseArea {
        anchors.fill: parent
        onClicked: pill.activated()
    }
}
