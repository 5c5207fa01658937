import QtQuick

// Content view "json" of the detail overlay: the content as indented JSON text.
Rectangle {
    property string detail_json
    width: 600
    implicitHeight: json_text.implicitHeight + 20
    height: implicitHeight
    radius: 6
    color: "#0D1320"

    Text {
        id: json_text
        x: 12; y: 10; width: 576
        wrapMode: Text.WordWrap
        text: parent.detail_json
        textFormat: Text.PlainText
        font.pixelSize: 11
        color: "#7A8A9F"
    }
}
