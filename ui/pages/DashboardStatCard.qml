import QtQuick

// One counter of the dashboard: an emoji, the count and the kind's name, centred as a group.
Rectangle {
    id: card

    property string icon
    property string count
    property string label

    readonly property real group_height: iconText.implicitHeight + countText.implicitHeight
                                         + labelText.implicitHeight + 8

    implicitWidth: Math.max(iconText.implicitWidth, countText.implicitWidth,
                            labelText.implicitWidth) + 28
    implicitHeight: group_height + 28

    color: "#1A2332"
    border.width: 1
    border.color: "#2A3A4F"
    radius: 8

    PlainLabel {
        id: iconText
        objectName: "stat_icon"
        x: 14
        y: Math.max(14, (card.height - card.group_height) / 2)
        width: card.width - 28
        horizontalAlignment: Text.AlignHCenter
        text: card.icon
        font.pixelSize: 20
        color: "#E8EDF3"
    }
    PlainLabel {
        id: countText
        objectName: "stat_count"
        x: 14
        y: iconText.y + iconText.implicitHeight + 4
        width: card.width - 28
        horizontalAlignment: Text.AlignHCenter
        text: card.count
        font.pixelSize: 18
        font.weight: 800
        color: "#E8EDF3"
    }
    PlainLabel {
        id: labelText
        objectName: "stat_label"
        x: 14
        y: countText.y + countText.implicitHeight + 4
        width: card.width - 28
        horizontalAlignment: Text.AlignHCenter
        text: card.label
        font.pixelSize: 11
        color: "#7A8A9F"
    }
}
