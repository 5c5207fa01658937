import QtQuick

// The overlay's label/value list: one row per DetailFieldRow, the label (with its colon) in a
// muted column at least 110 wide, the value beside it wrapping in the width that is left.
// Rows are not clickable and their texts not selectable. A list without rows is 0 high.
Rectangle {
    id: list

    property var rows: []

    width: 600
    height: column.implicitHeight
    color: "transparent"

    Column {
        id: column
        width: list.width
        spacing: 10

        Repeater {
            model: list.rows
            delegate: Item {
                id: row

                required property var modelData
                required property int index

                objectName: "detail_field_row"
                width: list.width
                height: Math.max(label_text.implicitHeight, value_text.implicitHeight)

                Text {
                    id: label_text
                    objectName: "detail_field_label"
                    width: Math.max(110, implicitWidth)
                    height: row.height
                    verticalAlignment: Text.AlignTop
                    text: String(row.modelData.label ?? "") + ":"
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.weight: 600
                    color: "#7A8A9F"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Text {
                    id: value_text
                    objectName: "detail_field_value"
                    x: label_text.width + 10
                    width: Math.max(0, row.width - x)
                    height: row.height
                    verticalAlignment: Text.AlignTop
                    wrapMode: Text.Wrap
                    text: String(row.modelData.value ?? "")
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: "#E8EDF3"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
    }
}
