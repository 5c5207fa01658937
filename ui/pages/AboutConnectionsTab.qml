import QtQuick

// The about page's "connections" tab: the endpoint card (heading, paragraph and the fixed
// exchange facts) and the packages card: title, column heads, a separator and one row per
// exchange package, in the order the list comes in.
AboutTabBody {
    id: tab

    property Item screen

    readonly property string endpoint_heading: screen && screen.endpoint_label !== ""
                                               ? screen.endpoint_label : "RDF Exchange Endpoint"
    readonly property var packages: screen && screen.packages ? screen.packages : []

    min_width: Math.max(endpoint_card.min_width, packages_card.min_width)

    AboutCard {
        id: endpoint_card
        objectName: "endpoint_card"
        width: parent.width
        heading: tab.endpoint_heading

        Column {
            width: parent.width
            spacing: 10

            PlainLabel {
                objectName: "endpoint_text"
                width: parent.width
                wrapMode: Text.WordWrap
                text: tab.screen && tab.screen.endpoint_body !== "" ? tab.screen.endpoint_body
                      : "Keepwell publishes artifacts through a file-based pub/sub RDF exchange. Each artifact is serialized as JSON-LD and placed in a named exchange package. Connected applications subscribe to package scopes and receive typed RDF payloads."
            }
            PlainLabel {
                objectName: "exchange_facts"
                width: parent.width
                wrapMode: Text.WordWrap
                font.pixelSize: 12
                text: "Exchange path: data/rdf_exchange/\nProtocol: File-based pub/sub (ExchangePackage)\nFormat: JSON-LD with @context pointing to vocab/terms and CTDL namespaces\nConsumers: Ironharbor, Tidemark, Silverleaf, Stagelink"
            }
        }
    }

    // The packages card: 14 px padding, no heading of its own.
    Rectangle {
        id: packages_card
        objectName: "packages_card"

        readonly property real inner_width: width - 28
        // The heads' fixed cells, the spacings and the third head's own width.
        readonly property real min_width: Math.max(list_title.implicitWidth,
                                                   150 + 8 + 68 + 8 + scopes_head.implicitWidth + 8 + 18) + 28

        width: parent.width
        height: 14 + list.height + 14
        color: "#111827"
        border.width: 1
        border.color: "#2A3A4F"
        radius: 8

        Column {
            id: list
            x: 14
            y: 14
            width: packages_card.inner_width

            PlainLabel {
                id: list_title
                objectName: "packages_title"
                width: parent.width
                text: tab.screen && tab.screen.exchange_title !== "" ? tab.screen.exchange_title
                                                                     : "Connected Packages"
                font.pixelSize: 14
                font.weight: Font.Bold
            }
            Item { width: parent.width; height: 12 }

            Item {
                objectName: "packages_heads"
                width: parent.width
                height: Math.max(package_head.implicitHeight, category_head.implicitHeight,
                                 scopes_head.implicitHeight)

                AboutColumnHead {
                    id: package_head
                    objectName: "head_package"
                    x: 0
                    width: 150
                    text: tab.screen && tab.screen.col_package !== "" ? tab.screen.col_package : "Package"
                }
                AboutColumnHead {
                    id: category_head
                    objectName: "head_category"
                    x: 158
                    width: 68
                    text: tab.screen && tab.screen.col_category !== "" ? tab.screen.col_category : "Type"
                }
                AboutColumnHead {
                    id: scopes_head
                    objectName: "head_scopes"
                    x: 234
                    width: Math.max(0, parent.width - 260)
                    text: tab.screen && tab.screen.col_scopes !== "" ? tab.screen.col_scopes : "Scopes"
                }
            }
            Item { width: parent.width; height: 6 }
            Rectangle {
                objectName: "packages_separator"
                width: parent.width
                height: 1
                color: "#2A3A4F"
            }

            // One row per package. The list comes from a shipped file and does not grow with
            // the vault, so every row is built.
            Repeater {
                model: tab.packages
                delegate: ExchangePackageItem {
                    required property var modelData
                    required property int index
                    objectName: "package_row_" + index
                    width: list.width
                    row_index: index
                    record: modelData
                    screen: tab.screen
                }
            }
        }
    }
}
