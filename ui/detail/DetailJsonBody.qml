import QtQuick

// Content view "json": the content as indented JSON in a dark code box. The box is at least
// as tall as its text and the insets, so the text never runs over the cards below it; the
// overlay may give it `extra_height` beyond that (its share of the room the cards leave).
Rectangle {
    id: box

    property string detail_json
    property real extra_height: 0
    readonly property real natural_height: json_text.implicitHeight + 20

    objectName: "json_body"
    width: 600
    implicitHeight: natural_height
    height: natural_height + extra_height
    radius: 6
    color: "#0D1320"

    Text {
        id: json_text
        objectName: "json_text"
        x: 12
        y: 10
        width: 576
        wrapMode: Text.Wrap
        text: box.detail_json
        textFormat: Text.PlainText
        font.pixelSize: 11
        color: "#7A8A9F"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
