import QtQuick

// One intent of the story page; an active intent is drawn green and bold on a green-tinted card.
Rectangle {
    id: card

    property var record: ({})
    property int row_index: 0

    readonly property bool active: record ? record.active === true : false

    height: 34
    color: active ? "#1A2A1A" : "#0D1320"
    border.width: 1
    border.color: active ? "#2A4A2A" : "#1E2430"
    radius: 6

    PlainLabel {
        objectName: "intent_label"
        x: 12
        y: 8
        width: Math.max(0, card.width - 24)
        elide: Text.ElideRight
        maximumLineCount: 1
        text: card.record && card.record.label !== undefined ? String(card.record.label) : ""
        font.pixelSize: 13
        font.weight: card.active ? 700 : 400
        color: card.active ? "#4ADE80" : "#506070"
    }
}
