import QtQuick

// Content view "snapshot": the score list, then 12 below it the text fields; each part only
// while it has rows, so a snapshot with neither is an empty body. `extra_height` (the overlay's
// share of the room the cards leave) goes to the score list.
Column {
    id: body

    property var detail_scores: []
    property var detail_fields: []
    property real extra_height: 0
    // The height without the extra.
    readonly property real natural_height: (scores_slot.item ? scores_slot.item.natural_height : 0)
        + (scores_slot.item && fields_slot.item ? spacing : 0)
        + (fields_slot.item ? fields_slot.item.height : 0)

    objectName: "snapshot_body"
    width: 600
    spacing: 12

    Loader {
        id: scores_slot
        objectName: "snapshot_scores_slot"
        active: body.detail_scores.length > 0
        visible: active
        sourceComponent: DetailSnapshotView {
            width: 600
            rows: body.detail_scores
            extra_height: body.extra_height
        }
    }
    Loader {
        id: fields_slot
        objectName: "snapshot_fields_slot"
        active: body.detail_fields.length > 0
        visible: active
        sourceComponent: DetailFieldList {
            width: 600
            rows: body.detail_fields
        }
    }
}
