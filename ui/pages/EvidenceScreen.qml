import QtQuick

// The evidence page: the header and one panel holding the fixed empty-state card. The card's
// texts are the same in every language; only the header follows the chosen language.
Item {
    id: page

    property string page_title
    property string page_body
    property real available_height
    property real content_width

    implicitWidth: content_width
    implicitHeight: available_height
    width: content_width
    height: available_height

    PageHeader {
        id: header
        objectName: "evidence_header"
        x: 0
        y: 18
        width: page.content_width
        height: implicitHeight
        title: page.page_title
        body: page.page_body
        action_label: ""
    }

    // The panel takes all the height the header, the spacing and the paddings leave.
    Rectangle {
        id: panel
        objectName: "evidence_panel"
        x: 0
        y: header.y + header.height + 16
        width: page.content_width
        height: Math.max(0, page.available_height - 18 - y)
        color: "#111827"
        border.width: 1
        border.color: "#2A3A4F"
        radius: 8

        StatCard {
            objectName: "evidence_empty_card"
            x: 20
            y: 20
            width: page.content_width - 40
            height: Math.max(0, panel.height - 40)
            icon: "📎"
            title: "No evidence yet"
            body: "Evidence you attach to memories will appear here."
        }
    }
}
