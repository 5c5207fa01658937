import QtQuick

// Content view "achievement": the artifact reference, the course cards and the organization,
// 12 apart; each only while it has something to show.
Column {
    id: body

    property string detail_visage_ref
    property var detail_courses: []
    property string detail_org_id

    objectName: "achievement_body"
    width: 600
    spacing: 12

    Loader {
        active: body.detail_visage_ref !== ""
        visible: active
        sourceComponent: Text {
            objectName: "visage_line"
            width: 600
            wrapMode: Text.Wrap
            verticalAlignment: Text.AlignTop
            text: "Based on Visage: " + body.detail_visage_ref
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: "#7A8A9F"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    Loader {
        active: body.detail_courses.length > 0
        visible: active
        sourceComponent: DetailAchievementView {
            width: 600
            rows: body.detail_courses
        }
    }
    Loader {
        active: body.detail_org_id !== ""
        visible: active
        sourceComponent: Text {
            objectName: "organization_line"
            width: 600
            wrapMode: Text.Wrap
            verticalAlignment: Text.AlignTop
            text: "Organization: " + body.detail_org_id
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: "#7A8A9F"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
