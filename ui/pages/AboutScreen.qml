import QtQuick

// The about page (page id "about"): the page header, the bar of four tabs, the chosen tab's
// body below it and, while `selected_package` names a row of `packages`, the package details
// panel over the whole page. Texts and rows come in through the properties; the page writes
// only `active_tab` and `selected_package` (both linked both ways by the slot) and raises
// `open_feedback`.
Item {
    id: page

    property string active_tab: "support"
    property string col_category
    property string col_package
    property string col_scopes
    property string endpoint_body
    property string endpoint_label
    property string exchange_title
    property string manifest_body
    property string manifest_title
    property string mission_body
    property string mission_title
    property string page_body
    property string support_contact
    property string support_title
    property string tab_connections
    property string tab_manifest
    property string tab_principles
    property string tab_support
    property string title
    property var packages: []
    property int selected_package: -1
    property real content_width
    property real available_height

    signal open_feedback()

    readonly property int package_count: packages ? packages.length : 0
    readonly property bool details_open: selected_package >= 0 && selected_package < package_count

    implicitWidth: content_width
    implicitHeight: available_height
    width: content_width
    height: available_height

    // The column: 18 above the header, then header (73), 14, the tab bar (38), 14 and the
    // tab-body area with all the rest.
    PageHeader {
        id: header
        objectName: "about_header"
        x: 0
        y: 18
        width: page.content_width
        height: implicitHeight
        title: page.title
        body: page.page_body
        action_label: ""
    }

    Rectangle {
        id: tab_bar
        objectName: "about_tab_bar"
        x: 0
        y: header.y + header.height + 14
        width: page.content_width
        height: 38
        color: "#111827"
        border.width: 1
        border.color: "#2A3A4F"
        radius: 6

        Repeater {
            model: [
                { id: "support", fallback: "About" },
                { id: "principles", fallback: "Principles" },
                { id: "manifest", fallback: "Manifest" },
                { id: "connections", fallback: "Connections" }
            ]
            delegate: Item {
                id: tab_button
                required property var modelData
                required property int index
                readonly property string tab_id: modelData.id
                readonly property string own_text: [page.tab_support, page.tab_principles,
                                                    page.tab_manifest, page.tab_connections][index]
                readonly property bool selected: page.active_tab === tab_id

                objectName: "tab_" + tab_id
                x: 6 + 124 * index
                y: 5
                width: 120
                height: 28

                Rectangle {
                    objectName: "tab_fill"
                    anchors.fill: parent
                    radius: 4
                    color: tab_button.selected ? "#C9A84C" : "transparent"
                }
                PlainLabel {
                    objectName: "tab_label"
                    anchors.fill: parent
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: tab_button.own_text !== "" ? tab_button.own_text : tab_button.modelData.fallback
                    font.pixelSize: 12
                    font.weight: Font.Bold
                    color: tab_button.selected ? "#0A0F18" : "#7A8A9F"
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: page.active_tab = tab_button.tab_id
                }
            }
        }
    }

    Item {
        id: body_area
        objectName: "about_body_area"
        x: 0
        y: tab_bar.y + tab_bar.height + 14
        width: page.content_width
        height: Math.max(0, page.available_height - y)

        Loader {
            objectName: "support_slot"
            anchors.fill: parent
            active: page.active_tab === "support"
            visible: active
            sourceComponent: AboutSupportTab {
                objectName: "about_support_tab"
                screen: page
            }
        }
        Loader {
            objectName: "principles_slot"
            anchors.fill: parent
            active: page.active_tab === "principles"
            visible: active
            sourceComponent: AboutPrinciplesTab {
                objectName: "about_principles_tab"
            }
        }
        Loader {
            objectName: "manifest_slot"
            anchors.fill: parent
            active: page.active_tab === "manifest"
            visible: active
            sourceComponent: AboutManifestTab {
                objectName: "about_manifest_tab"
                screen: page
            }
        }
        Loader {
            objectName: "connections_slot"
            anchors.fill: parent
            active: page.active_tab === "connections"
            visible: active
            sourceComponent: AboutConnectionsTab {
                objectName: "about_connections_tab"
                screen: page
            }
        }
    }

    // Last child: drawn above everything and first to take the pointer.
    Loader {
        objectName: "details_slot"
        x: 0
        y: 0
        active: page.details_open
        visible: active
        sourceComponent: PackageDetailsPanel {
            objectName: "package_details"
            screen: page
        }
    }
}
