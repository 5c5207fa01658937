import QtQuick

// One artifact of the story page: title over type at the left, the verified or unverified
// badge at the right. A click anywhere on its 52 pixels raises `clicked` with its row index.
Item {
    id: card
    // A sender's text (a letter under hundreds of combining marks) never draws over the
    // neighbouring cards.
    clip: true

    property var record: ({})
    property int row_index: 0
    property string verified_label: ""
    property string unverified_label: ""
    signal clicked(int row)

    function field(name) {
        var v = record ? record[name] : undefined
        return v === undefined || v === null ? "" : String(v)
    }

    readonly property bool verified: record ? record.verified === true : false

    height: 52

    MouseArea {
        objectName: "artifact_touch"
        anchors.fill: parent
        onClicked: card.clicked(card.row_index)
    }

    Rectangle {
        id: frame
        objectName: "artifact_frame"
        y: 1
        width: card.width
        height: 50
        color: "#0D1320"
        border.width: 1
        border.color: "#1E2430"
        radius: 6

        // Content row: padding 10, text column, filler, badge; 10 apart.
        Item {
            id: content
            x: 10
            y: 10
            width: frame.width - 20
            height: 30

            readonly property real column_width: Math.min(Math.max(titleText.implicitWidth, typeText.implicitWidth),
                                                           Math.max(0, width - 20 - badge.implicitWidth))

            PlainLabel {
                id: titleText
                objectName: "artifact_title"
                y: 0
                width: content.column_width
                elide: Text.ElideRight
                maximumLineCount: 1
                text: card.field("title")
                font.pixelSize: 13
                font.weight: 600
                color: "#E8EDF3"
            }
            PlainLabel {
                id: typeText
                objectName: "artifact_type"
                y: titleText.implicitHeight + 2
                width: content.column_width
                elide: Text.ElideRight
                maximumLineCount: 1
                text: card.field("type")
                font.pixelSize: 11
                color: "#7A8A9F"
            }
            PlainLabel {
                id: badge
                objectName: "artifact_badge"
                x: content.width - implicitWidth
                width: implicitWidth
                height: 30
                verticalAlignment: Text.AlignVCenter
                text: card.verified ? card.verified_label : card.unverified_label
                font.pixelSize: 11
                color: card.verified ? "#4ADE80" : "#C9A84C"
            }
        }
    }
}
