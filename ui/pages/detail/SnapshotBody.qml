import QtQuick

// Content view "snapshot" of the detail overlay (stand-in until the detail view lands): the
// score rows and fields as plain lines.
Column {
    property var detail_scores: []
    property var detail_fields: []
    width: 600
    spacing: 6

    Repeater {
        model: parent.detail_scores
        delegate: Text {
            required property var modelData
            width: 600
            text: String(modelData.label) + ": " + String(modelData.value !== undefined ? modelData.value : "")
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: "#E8EDF3"
        }
    }
    DetailFieldLines { rows: parent.detail_fields }
}
