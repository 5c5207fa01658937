import QtQuick
import QtQuick.Controls

// The activity log page (page id "activity"): the header with the entry count and, while the
// log has entries, the clear action (one click, no confirmation); then either the empty card
// or the table: a fixed strip of column headings over a list that creates only the rows in
// sight. The page keeps no state: everything follows its properties.
Item {
    id: page

    property string title: "Activity Log"
    property string hint: "Every vault operation is logged here. You own this data and can clear it at any time."
    property string empty_text: "No activity recorded yet. Actions will appear here as you use the vault."
    property string clear_label: "Clear Log"
    property string col_time: "Time"
    property string col_source: "Source"
    property string col_outcome: "Outcome"
    property string col_device: "Device"
    property string col_reference: "Reference"
    property var rows: []
    property bool has_entries
    property int entry_count
    property real available_height
    property real content_width

    signal clear_log()

    readonly property int row_count: rows ? rows.length : 0

    width: content_width
    height: available_height

    PageHeader {
        id: header
        objectName: "activity_header"
        x: 0
        y: 18
        width: page.content_width
        height: 73
        title: page.title + " (" + page.entry_count + ")"
        body: page.hint
        action_label: page.has_entries ? page.clear_label : ""
        onAction: page.clear_log()
    }

    Loader {
        objectName: "activity_empty_slot"
        x: 0
        y: header.y + header.height + 16
        width: page.content_width
        active: page.row_count === 0
        visible: active
        sourceComponent: StatCard {
            objectName: "activity_empty_card"
            icon: "📋"
            title: ""
            body: page.empty_text
        }
    }

    Loader {
        objectName: "activity_table_slot"
        x: 0
        y: header.y + header.height + 16
        width: page.content_width
        height: Math.max(32 + 50, page.available_height - 16 - y)
        active: page.row_count > 0
        visible: active
        sourceComponent: ActivityTable {
            objectName: "activity_table"
            rows: page.rows
            col_time: page.col_time
            col_source: page.col_source
            col_outcome: page.col_outcome
            col_device: page.col_device
            col_reference: page.col_reference
        }
    }
}
