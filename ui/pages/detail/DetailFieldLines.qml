import QtQuick

// Stand-in field list of the detail overlay: one "label: value" line per DetailFieldRow.
Column {
    property var rows: []
    width: 600
    spacing: 6

    Repeater {
        model: parent.rows
        delegate: Text {
            required property var modelData
            width: 600
            wrapMode: Text.WordWrap
            text: String(modelData.label) + ": " + String(modelData.value)
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: "#E8EDF3"
        }
    }
}
