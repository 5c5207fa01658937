import QtQuick

// Content view "snapshot": the score list, then 12 below it the text fields; each part only
// while it has rows, so a snapshot with neither is an empty body.
Column {
    id: body

    property var detail_scores: []
    property var detail_fields: []

    objectName: "snapshot_body"
    width: 600
    spacing: 12

    Loader {
        objectName: "snapshot_scores_slot"
        active: body.detail_scores.length > 0
        visible: active
        sourceComponent: DetailSnapshotView {
            width: 600
            rows: body.detail_scores
        }
    }
    Loader {
        objectName: "snapshot_fields_slot"
        active: body.detail_fields.length > 0
        visible: active
        sourceComponent: DetailFieldList {
            width: 600
            rows: body.detail_fields
        }
    }
}
