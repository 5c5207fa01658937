import QtQuick

// The course cards of an achievement: per course a card with the code (at least 80 wide), the
// title (elided at its end) and the score on one line, and under it the assertion when there is
// one. Cards are 10 apart and draw no separators.
Rectangle {
    id: list

    property var rows: []

    objectName: "detail_achievement_view"
    width: 600
    height: column.implicitHeight
    color: "transparent"

    Column {
        id: column
        width: list.width
        spacing: 10

        Repeater {
            model: list.rows
            delegate: Rectangle {
                id: card

                required property var modelData
                required property int index
                readonly property string assertion: String(modelData.assertion ?? "")

                objectName: "achievement_row"
                width: list.width
                height: 10 + top_line.height + (assertion_slot.active ? 4 + assertion_slot.height : 0) + 10
                color: "#1A2332"
                radius: 6
                border.width: 1
                border.color: "#1E2430"

                Item {
                    id: top_line
                    x: 10
                    y: 10
                    width: card.width - 20
                    height: Math.max(code_text.implicitHeight, title_text.implicitHeight, score_text.implicitHeight)

                    Text {
                        id: code_text
                        objectName: "achievement_code"
                        width: Math.max(80, implicitWidth)
                        height: top_line.height
                        verticalAlignment: Text.AlignVCenter
                        text: String(card.modelData.code ?? "")
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        font.weight: 700
                        color: "#C9A84C"
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Text {
                        id: title_text
                        objectName: "achievement_title"
                        x: code_text.width + 8
                        width: Math.max(0, top_line.width - code_text.width - 16 - score_text.implicitWidth)
                        height: top_line.height
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        text: String(card.modelData.title ?? "")
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        color: "#E8EDF3"
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Text {
                        id: score_text
                        objectName: "achievement_score"
                        x: top_line.width - implicitWidth
                        height: top_line.height
                        verticalAlignment: Text.AlignVCenter
                        text: String(card.modelData.score ?? "")
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        color: "#8794C7"
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
                Loader {
                    id: assertion_slot
                    x: 10
                    y: top_line.y + top_line.height + 4
                    active: card.assertion !== ""
                    visible: active
                    sourceComponent: Text {
                        objectName: "achievement_assertion_line"
                        width: 580
                        wrapMode: Text.Wrap
                        text: card.assertion
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        color: "#7A8A9F"
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }
        }
    }
}
