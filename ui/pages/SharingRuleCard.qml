import QtQuick

// One sharing rule: the memory's title over the kind and targets, the level badge in the
// level's colour, and the action button that asks for the next level.
Rectangle {
    id: card
    // A sender's text (a letter under hundreds of combining marks) never draws over the
    // neighbouring cards.
    clip: true

    property var record: ({})
    property int row_index: 0
    signal toggle(int row)

    function field(name) {
        var v = record ? record[name] : undefined
        return v === undefined || v === null ? "" : String(v)
    }

    readonly property color level_color: field("level_color") !== "" ? field("level_color") : "#7A8A9F"

    height: 56
    color: "#1A2332"
    border.width: 1
    border.color: "#2A3A4F"
    radius: 8

    Item {
        id: textColumn
        objectName: "sharing_rule_text_column"
        x: 14
        y: 8
        width: Math.max(0, card.width - 192)
        height: 40

        Column {
            width: parent.width
            anchors.verticalCenter: parent.verticalCenter
            spacing: 3

            PlainLabel {
                objectName: "sharing_rule_title"
                width: parent.width
                elide: Text.ElideRight
                maximumLineCount: 1
                text: card.field("title")
                font.pixelSize: 13
                font.weight: 600
                color: "#E8EDF3"
            }
            PlainLabel {
                objectName: "sharing_rule_targets"
                width: parent.width
                elide: Text.ElideRight
                maximumLineCount: 1
                // The kind text carries its own separator.
                text: card.field("kind") + card.field("targets")
                font.pixelSize: 11
                color: "#7A8A9F"
            }
        }
    }

    Rectangle {
        objectName: "sharing_rule_badge"
        x: card.width - 166
        y: 8
        width: 68
        height: 22
        color: "transparent"
        border.width: 1
        border.color: card.level_color
        radius: 4

        PlainLabel {
            objectName: "sharing_rule_level"
            anchors.fill: parent
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: card.field("level")
            font.pixelSize: 10
            font.weight: 600
            color: card.level_color
        }
    }

    Rectangle {
        id: actionButton
        objectName: "sharing_rule_action"
        x: card.width - 86
        y: 8
        width: 72
        height: 28
        color: "transparent"
        border.width: 1
        border.color: "#2A3A4F"
        radius: 6

        PlainLabel {
            objectName: "sharing_rule_action_label"
            anchors.fill: parent
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: card.field("action")
            font.pixelSize: 12
            font.weight: 600
            color: "#E8EDF3"
        }

        MouseArea {
            objectName: "sharing_rule_action_touch"
            anchors.fill: parent
            onClicked: card.toggle(card.row_index)
        }
    }
}
