import QtQuick

// Content view "achievement" of the detail overlay (stand-in until the detail view lands).
Column {
    property string detail_visage_ref
    property var detail_courses: []
    property string detail_org_id
    width: 600
    spacing: 6

    Text {
        width: 600
        text: parent.detail_visage_ref
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: "#7A8A9F"
    }
    Repeater {
        model: parent.detail_courses
        delegate: Text {
            required property var modelData
            width: 600
            wrapMode: Text.WordWrap
            text: String(modelData.title !== undefined ? modelData.title : JSON.stringify(modelData))
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: "#E8EDF3"
        }
    }
    Text {
        width: 600
        text: parent.detail_org_id
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: "#7A8A9F"
    }
}
