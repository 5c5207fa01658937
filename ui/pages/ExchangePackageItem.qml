import QtQuick

// One row of the about page's package list: the group header while the row opens a group,
// the 34 px package line (name, type, scopes, ">") and a 1 px separator. A click on the line
// selects the row on the page, or clears the selection when the row is already selected.
Item {
    id: row

    property int row_index: -1
    property var record: ({})
    property Item screen

    readonly property bool selected: screen !== null && screen.selected_package === row_index
    readonly property bool starts_group: record ? record.starts_group === true : false

    height: (starts_group ? 28 : 0) + 34 + 1

    Loader {
        objectName: "group_header_slot"
        width: row.width
        height: 28
        active: row.starts_group
        visible: active
        sourceComponent: PackageGroupHeader {
            objectName: "group_header"
            width: row.width
            group: row.record && row.record.group !== undefined ? String(row.record.group) : ""
        }
    }

    Rectangle {
        id: line
        objectName: "package_line"
        y: row.starts_group ? 28 : 0
        width: row.width
        height: 34
        color: row.selected ? "#1A2332" : "transparent"

        PlainLabel {
            objectName: "package_name"
            x: 0
            y: 8
            width: 150
            height: 18
            clip: true
            verticalAlignment: Text.AlignVCenter
            text: row.record && row.record.name !== undefined ? String(row.record.name) : ""
            font.pixelSize: 12
        }
        PlainLabel {
            objectName: "package_type"
            x: 158
            y: 8
            width: 68
            height: 18
            clip: true
            verticalAlignment: Text.AlignVCenter
            text: row.record && row.record.type !== undefined ? String(row.record.type) : ""
            font.pixelSize: 12
            color: "#7A8A9F"
        }
        PlainLabel {
            objectName: "package_scopes"
            x: 234
            y: 8
            width: Math.max(0, line.width - 260)
            height: 18
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            text: row.record && row.record.scopes !== undefined ? String(row.record.scopes) : ""
            font.pixelSize: 12
            color: "#7A8A9F"
        }
        PlainLabel {
            objectName: "package_mark"
            x: line.width - 18
            y: 8
            width: 18
            height: 18
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: ">"
            font.pixelSize: 11
            color: "#7A8A9F"
        }
        MouseArea {
            objectName: "package_line_area"
            anchors.fill: parent
            onClicked: {
                if (row.screen)
                    row.screen.selected_package = row.screen.selected_package === row.row_index ? -1 : row.row_index
            }
        }
    }

    Rectangle {
        objectName: "package_separator"
        y: line.y + 34
        width: row.width
        height: 1
        color: "#2A3A4F"
    }
}
