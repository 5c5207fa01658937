import QtQuick

// The header of a page: a navy card with the title, the body line under it while the body is
// not empty, and the action button while its label is not empty; a rule along the bottom edge.
Item {
    id: header

    property string title: ""
    property string body: ""
    property string action_label: ""
    signal action()

    implicitWidth: row.implicitWidth
    implicitHeight: 73

    Rectangle {
        id: card
        objectName: "page_header_card"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 72
        color: "#1A2332"
        border.width: 1
        border.color: "#2A3A4F"
        radius: 8

        Row {
            id: row
            anchors.fill: parent
            leftPadding: 16
            rightPadding: 16
            spacing: 12

            Item {
                width: Math.max(0, row.width - row.leftPadding - row.rightPadding
                                - (actionSlot.active ? actionSlot.width + row.spacing : 0))
                height: 72
                implicitWidth: Math.max(titleLine.implicitWidth, bodySlot.implicitWidth)

                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    spacing: 3

                    PlainLabel {
                        id: titleLine
                        objectName: "page_header_title"
                        width: parent.width
                        text: header.title
                        color: "#F0C040"
                        font.pixelSize: 28
                        font.weight: Font.ExtraBold
                    }
                    Loader {
                        id: bodySlot
                        width: parent.width
                        active: header.body !== ""
                        visible: active
                        sourceComponent: PlainLabel {
                            objectName: "page_header_body"
                            text: header.body
                            color: "#7A8A9F"
                            font.pixelSize: 13
                        }
                    }
                }
            }

            Loader {
                id: actionSlot
                y: (72 - 44) / 2
                active: header.action_label !== ""
                visible: active
                sourceComponent: ToggleButton {
                    objectName: "page_header_action"
                    width: 130
                    active: true
                    text: header.action_label
                    onClicked: header.action()
                }
            }
        }
    }

    Rectangle {
        objectName: "page_header_rule"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: "#1E2430"
    }
}
