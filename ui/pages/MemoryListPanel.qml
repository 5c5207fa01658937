import QtQuick
import QtQuick.Controls

// The scrolling list of the memories page: one 62-pixel row per record, 2 apart, and an
// 8-pixel spacer after the last row. Only the rows in sight (and a short margin) exist; they
// are reused by position as the list scrolls, so a vault of thousands of memories costs what a
// screenful does. The view's model is the number of rows and each row takes its record from
// the list itself, so the list is never copied into a model of its own.
KitScrollView {
    id: panel

    property var rows: []
    signal row_clicked(string id)

    readonly property int count: rows ? rows.length : 0
    readonly property alias list_view: list

    clip: true
    // The rows are as wide as the panel: nothing to scroll sideways.
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

    // A replaced list keeps the place the person scrolled to (the view itself would go back
    // to the top); only a new panel starts at the top.
    onRowsChanged: {
        var y = list.contentY - list.originY
        // The length itself: the count binding may not have followed the new list yet.
        list.model = panel.rows ? panel.rows.length : 0
        list.forceLayout()
        list.contentY = list.originY + Math.max(0, Math.min(y, list.contentHeight - list.height))
    }

    ListView {
        id: list
        objectName: "memory_list_view"
        Component.onCompleted: model = panel.rows ? panel.rows.length : 0
        spacing: 2
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds

        // The 2-pixel gap after the last row and the 8-pixel spacer.
        footer: Item {
            objectName: "memory_list_spacer"
            width: list.width
            height: 2 + 8
        }

        delegate: MemoryListRow {
            required property int index
            objectName: "memory_row_" + index
            width: list.width
            row_index: index
            record: panel.rows[index]
            onClicked: function(id) { panel.row_clicked(id) }
        }
    }
}
