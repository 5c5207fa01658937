import QtQuick

// Content view "reflection": the narrative, then 12 below it the further text fields when
// there are any.
Column {
    id: body

    property string detail_narrative
    property var detail_reflection_fields: []

    objectName: "reflection_body"
    width: 600
    spacing: 12

    Text {
        objectName: "reflection_narrative"
        width: 600
        wrapMode: Text.Wrap
        text: body.detail_narrative
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: "#E8EDF3"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Loader {
        objectName: "reflection_fields_slot"
        active: body.detail_reflection_fields.length > 0
        visible: active
        sourceComponent: DetailFieldList {
            width: 600
            rows: body.detail_reflection_fields
        }
    }
}
