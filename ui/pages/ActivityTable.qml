import QtQuick
import QtQuick.Controls

// The activity table: a 32-pixel strip of column headings, then the rows in a list view that
// creates only the rows in sight. Each heading starts where the cells of its column start.
Item {
    id: table

    property var rows: []
    property string col_time
    property string col_source
    property string col_outcome
    property string col_device
    property string col_reference

    Rectangle {
        id: strip
        objectName: "activity_heading_strip"
        x: 0
        y: 0
        width: table.width
        height: 32
        color: "#1A2332"

        Row {
            x: 50
            width: strip.width - 50 - 12
            height: 32
            spacing: 12

            ActivityHeading { objectName: "activity_col_time"; width: 88; text: table.col_time }
            ActivityHeading { objectName: "activity_col_source"; width: 100; text: table.col_source }
            ActivityHeading { objectName: "activity_col_outcome"; width: 150; text: table.col_outcome }
            ActivityHeading { objectName: "activity_col_device"; width: 100; text: table.col_device }
            ActivityHeading {
                objectName: "activity_col_reference"
                width: Math.max(0, strip.width - 548)
                text: table.col_reference
            }
        }

        Rectangle {
            x: 0
            y: 31
            width: strip.width
            height: 1
            color: "#2A3A4F"
        }
    }

    ListView {
        id: list
        objectName: "activity_list"
        x: 0
        y: strip.height
        width: table.width
        height: Math.max(50, table.height - strip.height)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: table.rows
        ScrollBar.vertical: KitScrollBar { objectName: "activity_scroll_bar" }

        delegate: ActivityTableRow {
            required property var modelData
            required property int index
            objectName: "activity_row_" + index
            width: list.width
            row_index: index
            record: modelData
        }
    }
}
