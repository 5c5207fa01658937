import QtQuick

// The tag chips of the detail overlay: one chip per tag, sharing the 640 pixels equally.
// Stand-in until the memory detail view brings its own; the overlay binds `tags` one way.
Item {
    id: row

    property var tags: []

    width: 640
    height: 22

    Repeater {
        model: row.tags
        delegate: Rectangle {
            required property int index
            required property var modelData
            readonly property int count: row.tags.length
            x: index * (width + 6)
            width: (row.width - 6 * (count - 1)) / count
            height: 22
            radius: 11
            color: "#1A2332"
            border.width: 1
            border.color: "#2A3A4F"

            Text {
                x: 8
                height: 22
                verticalAlignment: Text.AlignVCenter
                text: String(modelData)
                textFormat: Text.PlainText
                font.pixelSize: 11
                font.weight: 600
                color: "#C9A84C"
            }
        }
    }
}
