import QtQuick

// One tab of the inbox page's tab bar: a rounded box whose label fills it, navy with a border
// and a gold label while its tab is active, bare with a grey-blue label otherwise. A click raises
// `clicked`; there is no hover or pressed look and no keyboard handling.
Item {
    id: tab

    property string text: ""
    property bool active: false
    signal clicked()

    height: 36

    Rectangle {
        objectName: "inbox_tab_box"
        anchors.fill: parent
        radius: 6
        color: tab.active ? "#1A2332" : "transparent"
        border.width: tab.active ? 1 : 0
        border.color: "#2A3A4F"
    }

    PlainLabel {
        objectName: "inbox_tab_label"
        anchors.fill: parent
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        text: tab.text
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: tab.active ? "#C9A84C" : "#7A8A9F"
    }

    MouseArea {
        anchors.fill: parent
        onClicked: tab.clicked()
    }
}
