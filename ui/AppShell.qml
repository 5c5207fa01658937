import QtQuick

Window {
    id: shell
    width: 1240
    height: 820
    minimumWidth: 1240
    maximumWidth: 1240
    minimumHeight: 820
    maximumHeight: 820
    visible: true
    title: "Keepwell"
    color: "#0C0E14"

    Text {
        anchors.centerIn: parent
        text: "Keepwell"
        color: "#F0C040"
        font.pixelSize: 32
        font.bold: true
    }
}
