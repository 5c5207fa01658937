import QtQuick

// The details of the selected exchange package over the whole about page: a translucent
// backdrop and, centred on it, the 480 px panel with the name, the close circle, type and
// scopes side by side, a divider and the description. A click on the backdrop or on the circle
// clears the page's selection; the panel takes every other click and wheel turn. While open it
// holds the keyboard (no key reaches what lies beneath) and gives the focus back on closing.
Item {
    id: overlay

    property Item screen

    readonly property var row: {
        if (!screen || !screen.packages) return null
        const i = screen.selected_package
        return i >= 0 && i < screen.packages.length ? screen.packages[i] : null
    }
    function field(name) {
        return row && row[name] !== undefined && row[name] !== null ? String(row[name]) : ""
    }
    function close() {
        if (screen) screen.selected_package = -1
    }

    // The item that had the keyboard before the panel opened.
    property Item previous_focus: null

    width: screen ? screen.content_width : 0
    height: screen ? screen.available_height : 0

    Component.onCompleted: {
        previous_focus = Window.activeFocusItem
        overlay.forceActiveFocus()
    }
    Component.onDestruction: {
        if (overlay.activeFocus && previous_focus && previous_focus.visible)
            previous_focus.forceActiveFocus()
    }
    Keys.onPressed: (event) => { event.accepted = true }
    Keys.onReleased: (event) => { event.accepted = true }

    Rectangle {
        objectName: "details_backdrop"
        anchors.fill: parent
        color: "#88000000"

        MouseArea {
            objectName: "details_backdrop_area"
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onClicked: (mouse) => { if (mouse.button === Qt.LeftButton) overlay.close() }
            onWheel: (wheel) => { wheel.accepted = true }
        }
    }

    // Drop shadow, 8 px below the panel: translucent rounded layers spreading 12 px.
    Repeater {
        model: 6
        delegate: Rectangle {
            required property int index
            readonly property real spread: 2 * (index + 1)
            x: panel.x - spread
            y: panel.y + 8 - spread
            width: panel.width + 2 * spread
            height: panel.height + 2 * spread
            radius: 10 + spread
            color: "#1C000000"
        }
    }

    Rectangle {
        id: panel
        objectName: "details_panel"

        // Preferred heights of the five rows; 48 px more than they prefer is shared equally by
        // the type and scopes row, the description label and the description value.
        readonly property real type_column_height: type_label.implicitHeight + 2 + type_value.implicitHeight
        readonly property real scopes_column_height: scopes_label.implicitHeight + 2 + scopes_value.implicitHeight
        readonly property real pair_height: Math.max(type_column_height, scopes_column_height)
        readonly property real preferred_height: 20 + 28 + 12 + pair_height + 12 + 1 + 12
                                                 + description_label.implicitHeight + 12
                                                 + description_value.implicitHeight + 20

        x: (overlay.width - 480) / 2
        y: (overlay.height - height) / 2
        width: 480
        height: preferred_height + 48
        color: "#1A2332"
        border.width: 1
        border.color: "#2A3A4F"
        radius: 10

        MouseArea {
            objectName: "details_panel_area"
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onWheel: (wheel) => { wheel.accepted = true }
        }

        // Header row: the name at the left, the close circle at the right end (or right after
        // a name too wide to leave room for it).
        Item {
            id: header_row
            x: 20
            y: 20
            width: 440
            height: 28

            PlainLabel {
                id: name_text
                objectName: "details_name"
                width: implicitWidth
                height: 28
                verticalAlignment: Text.AlignVCenter
                text: overlay.field("name")
                font.pixelSize: 16
                font.weight: Font.Bold
                color: "#C9A84C"
            }
            Rectangle {
                objectName: "details_close"
                x: Math.max(440 - 28, name_text.implicitWidth)
                width: 28
                height: 28
                radius: 14
                color: "#111827"

                PlainLabel {
                    objectName: "details_close_mark"
                    anchors.fill: parent
                    text: "x"
                    color: "#7A8A9F"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                MouseArea {
                    objectName: "details_close_area"
                    anchors.fill: parent
                    onClicked: overlay.close()
                }
            }
        }

        // Type and scopes: the type column as wide as its wider text, the scopes column the rest
        // (never narrower than its label). Each column's share of the surplus is split between
        // its label and its value.
        Item {
            id: pair_row
            readonly property real type_width: Math.ceil(Math.max(type_label.implicitWidth, type_value.implicitWidth))
            readonly property real scopes_width: Math.max(440 - 16 - type_width, Math.ceil(scopes_label.implicitWidth))
            x: 20
            y: header_row.y + 28 + 12
            width: 440
            height: panel.pair_height + 16

            PlainLabel {
                id: type_label
                objectName: "details_type_label"
                width: pair_row.type_width
                text: "Type"
                font.pixelSize: 11
                font.weight: Font.Bold
                color: "#7A8A9F"
            }
            PlainLabel {
                id: type_value
                objectName: "details_type"
                y: type_label.implicitHeight + (pair_row.height - panel.type_column_height) / 2 + 2
                width: pair_row.type_width
                text: overlay.field("type")
            }
            PlainLabel {
                id: scopes_label
                objectName: "details_scopes_label"
                x: pair_row.type_width + 16
                width: pair_row.scopes_width
                text: "Scopes"
                font.pixelSize: 11
                font.weight: Font.Bold
                color: "#7A8A9F"
            }
            PlainLabel {
                id: scopes_value
                objectName: "details_scopes"
                x: scopes_label.x
                y: scopes_label.implicitHeight + (pair_row.height - panel.scopes_column_height) / 2 + 2
                width: pair_row.scopes_width
                wrapMode: Text.WordWrap
                text: overlay.field("scopes")
            }
        }

        Rectangle {
            id: divider
            objectName: "details_divider"
            x: 20
            y: pair_row.y + pair_row.height + 12
            width: 440
            height: 1
            color: "#2A3A4F"
        }

        PlainLabel {
            id: description_label
            objectName: "details_description_label"
            x: 20
            y: divider.y + 1 + 12
            width: 440
            text: "Description"
            font.pixelSize: 11
            font.weight: Font.Bold
            color: "#7A8A9F"
        }
        PlainLabel {
            id: description_value
            objectName: "details_description"
            x: 20
            y: description_label.y + description_label.implicitHeight + 16 + 12
            width: 440
            wrapMode: Text.WordWrap
            text: overlay.field("description")
        }
    }
}
