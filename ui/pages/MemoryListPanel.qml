import QtQuick
import QtQuick.Controls

// The scrolling list of the memories page: one 62-pixel row per record, 2 apart, and an
// 8-pixel spacer after the last row.
ScrollView {
    id: panel

    property var rows: []
    signal row_clicked(string id)

    readonly property int count: rows ? rows.length : 0

    clip: true
    contentWidth: availableWidth
    contentHeight: listContent.height

    Item {
        id: listContent
        objectName: "memory_list_content"
        width: panel.availableWidth
        height: Math.max(panel.availableHeight, panel.count * (62 + 2) + 8)

        Repeater {
            model: panel.rows
            delegate: MemoryListRow {
                required property var modelData
                required property int index
                objectName: "memory_row_" + index
                y: index * (62 + 2)
                width: listContent.width
                row_index: index
                record: modelData
                onClicked: function(id) { panel.row_clicked(id) }
            }
        }
    }
}
