import QtQuick

// Content view "reflection" of the detail overlay (stand-in until the detail view lands).
Column {
    property string detail_narrative
    property var detail_reflection_fields: []
    width: 600
    spacing: 12

    Text {
        width: 600
        wrapMode: Text.WordWrap
        text: parent.detail_narrative
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: "#E8EDF3"
    }
    DetailFieldLines {
        visible: rows.length > 0
        rows: parent.detail_reflection_fields
    }
}
