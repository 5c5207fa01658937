import QtQuick

// A step block of the "Remove Me" page: a rounded frame whose content column is 16 in from
// every edge, with 10 between its children. The danger block only changes the colours.
Rectangle {
    id: block

    default property alias content: column.data
    readonly property real inner_width: width - 32

    implicitHeight: column.implicitHeight + 32
    color: "#111827"
    border.width: 1
    border.color: "#1E2430"
    radius: 10

    Column {
        id: column
        x: 16
        y: 16
        width: block.inner_width
        spacing: 10
    }
}
