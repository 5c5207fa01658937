import QtQuick

// The row of tag chips under the overlay's header: one chip per tag, in order, sharing the
// row's 640 equally with 6 between them, whatever the length of their texts.
Item {
    id: chip_row

    property var tags: []

    objectName: "tag_chip_row"
    width: 640
    height: 22

    Repeater {
        model: chip_row.tags
        delegate: DetailTagChip {
            required property int index
            required property var modelData

            readonly property int count: chip_row.tags.length

            chip_index: index
            text: String(modelData ?? "")
            width: (chip_row.width - 6 * (count - 1)) / count
            x: index * (width + 6)
        }
    }
}
