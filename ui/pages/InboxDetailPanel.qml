import QtQuick
import QtQuick.Controls

// The item detail panel of the inbox page, drawn over the page while an item is selected: a dim
// backdrop and a 640-wide panel with the header (icon, title, meta line, "×"), the content,
// the tags line and the Reject and Accept buttons. It is modal: while shown, the backdrop and the
// panel take every click, wheel turn and key that is not for the panel's own controls, and the
// keyboard focus comes back to where it was when the panel closes. A closed panel holds no text
// of the item: its labels are empty while it is hidden.
FocusScope {
    id: overlay

    property string detail_title: ""
    property string meta_line: ""
    property string detail_tags: ""
    property string detail_content: ""
    property string reject_label: ""
    property string accept_label: ""
    signal close_clicked()
    signal reject_clicked()
    signal accept_clicked()

    property Item focus_before: null

    function take_focus() {
        focus_before = overlay.Window.activeFocusItem
        overlay.forceActiveFocus()
    }
    function give_focus_back() {
        if (focus_before) focus_before.forceActiveFocus()
        focus_before = null
    }

    onVisibleChanged: visible ? take_focus() : give_focus_back()
    Component.onCompleted: if (visible) take_focus()

    // No key reaches what lies beneath.
    Keys.onPressed: (event) => { event.accepted = true }
    Keys.onReleased: (event) => { event.accepted = true }

    Rectangle {
        objectName: "inbox_detail_backdrop"
        anchors.fill: parent
        color: "#C0000000"

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onPressed: overlay.forceActiveFocus()
            onWheel: (wheel) => { wheel.accepted = true }
        }
    }

    Rectangle {
        id: panel
        objectName: "inbox_detail_panel"
        x: (overlay.width - 640) / 2
        y: 40
        width: 640
        height: Math.max(0, overlay.height - 80)
        color: "#111827"
        border.width: 1
        border.color: "#2A3A4F"
        radius: 8

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onPressed: overlay.forceActiveFocus()
            onWheel: (wheel) => { wheel.accepted = true }
        }

        // 1. Header row: icon, title and meta line, free space, the close control.
        Item {
            id: headerRow
            objectName: "inbox_detail_header"
            x: 20
            y: 20
            width: 600
            height: Math.max(icon.implicitHeight, titleColumn.natural_height, 28)

            PlainLabel {
                id: icon
                objectName: "inbox_detail_icon"
                width: implicitWidth
                height: headerRow.height
                verticalAlignment: Text.AlignVCenter
                text: "📥"
                font.pixelSize: 26
            }

            Item {
                id: titleColumn
                readonly property real natural_height: titleText.implicitHeight + 2 + metaText.implicitHeight
                x: icon.width + 10
                width: Math.max(0, closeBox.x - 10 - x)
                height: headerRow.height

                PlainLabel {
                    id: titleText
                    objectName: "inbox_detail_title"
                    y: Math.round((titleColumn.height - titleColumn.natural_height) / 2)
                    width: titleColumn.width
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    text: overlay.visible ? overlay.detail_title : ""
                    font.pixelSize: 16
                    font.weight: Font.ExtraBold
                }
                PlainLabel {
                    id: metaText
                    objectName: "inbox_detail_meta"
                    y: titleText.y + titleText.implicitHeight + 2
                    width: titleColumn.width
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    text: overlay.visible ? overlay.meta_line : ""
                    font.pixelSize: 11
                    color: "#7A8A9F"
                }
            }

            Item {
                id: closeBox
                objectName: "inbox_detail_close"
                x: headerRow.width - 28
                y: (headerRow.height - 28) / 2
                width: 28
                height: 28

                PlainLabel {
                    anchors.centerIn: parent
                    text: "×"
                    font.pixelSize: 22
                    color: "#7A8A9F"
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: overlay.close_clicked()
                }
            }
        }

        Rectangle {
            id: topDivider
            objectName: "inbox_detail_top_divider"
            x: 20
            y: headerRow.y + headerRow.height + 12
            width: 600
            height: 1
            color: "#2A3A4F"
        }

        // 3. Content: top-aligned, and scrolled when it is taller than its region.
        Flickable {
            id: contentRegion
            objectName: "inbox_detail_content_region"
            x: 20
            y: topDivider.y + 1 + 12
            width: 600
            height: Math.max(0, tagsText.y - 12 - y)
            clip: true
            contentWidth: width
            contentHeight: contentText.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height

            PlainLabel {
                id: contentText
                objectName: "inbox_detail_content"
                width: contentRegion.width
                // A sender's text may be one unbroken word: it wraps anywhere.
                wrapMode: Text.Wrap
                text: overlay.visible ? overlay.detail_content : ""
                font.pixelSize: 13
            }

            ScrollBar.vertical: KitScrollBar {
                objectName: "inbox_detail_scroll_bar"
                parent: panel
                x: contentRegion.x + contentRegion.width + 4
                y: contentRegion.y
                height: contentRegion.height
            }
        }

        // 4. Tags line: keeps its place when there are no tags.
        PlainLabel {
            id: tagsText
            objectName: "inbox_detail_tags"
            x: 20
            y: bottomDivider.y - 12 - height
            width: 600
            height: implicitHeight
            opacity: overlay.visible && overlay.detail_tags !== "" ? 1 : 0
            // Cut at its right edge: the tags drawn are the first ones, in order, and "…" stands
            // for the rest (a count here would be false as soon as the line is cut).
            elide: Text.ElideRight
            maximumLineCount: 1
            text: overlay.visible && overlay.detail_tags !== "" ? overlay.detail_tags : " "
            font.pixelSize: 11
            color: "#7A8A9F"
        }

        Rectangle {
            id: bottomDivider
            objectName: "inbox_detail_bottom_divider"
            x: 20
            y: buttonsRow.y - 12 - 1
            width: 600
            height: 1
            color: "#2A3A4F"
        }

        // 6. The two buttons from the left, 8 apart.
        Item {
            id: buttonsRow
            x: 20
            y: panel.height - 20 - 32
            width: 600
            height: 32

            ColorButton {
                objectName: "inbox_reject_button"
                x: 0
                width: 122
                bg_color: "transparent"
                text_color: "#E8EDF3"
                border_color: "#2A3A4F"
                text: overlay.reject_label
                onClicked: overlay.reject_clicked()
            }
            ColorButton {
                objectName: "inbox_accept_button"
                x: 122 + 8
                width: 148
                bg_color: "#C9A84C"
                text_color: "#0A0F18"
                border_color: "#C9A84C"
                text: overlay.accept_label
                onClicked: overlay.accept_clicked()
            }
        }
    }
}
