import QtQuick

// One 44-pixel row of the activity table: icon, time, source, outcome, device and reference.
// Every text cell after the icon is one line that ends in an ellipsis when it does not fit.
// The background alternates with the row's position in the list.
Rectangle {
    id: row

    property var record: ({})
    property int row_index: 0

    function field(name) {
        var v = record ? record[name] : undefined
        return v === undefined || v === null ? "" : String(v)
    }

    height: 44
    color: row_index % 2 === 0 ? "#0A0F18" : "#111827"

    component Cell: PlainLabel {
        height: 32
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        color: "#7A8A9F"
        font.pixelSize: 11
    }

    Row {
        x: 12
        y: 6
        height: 32
        spacing: 12

        PlainLabel {
            objectName: "activity_cell_icon"
            width: 26
            height: 32
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: row.field("icon")
            font.pixelSize: 14
        }
        Cell { objectName: "activity_cell_time"; width: 88; text: row.field("time") }
        Cell { objectName: "activity_cell_source"; width: 100; text: row.field("source") }
        Cell {
            objectName: "activity_cell_outcome"
            width: 150
            text: row.field("action")
            color: "#E8EDF3"
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
        Cell { objectName: "activity_cell_device"; width: 100; text: row.field("device") }
        Cell {
            objectName: "activity_cell_reference"
            width: Math.max(0, row.width - 548)
            text: row.field("detail")
        }
    }

    Rectangle {
        x: 0
        y: 43
        width: row.width
        height: 1
        color: "#1E2430"
    }
}
