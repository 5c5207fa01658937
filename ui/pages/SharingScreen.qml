import QtQuick

// The sharing page: the header, the privacy overview (three counters by level and the summary)
// and the rules panel, which holds either the empty state or the list of rule cards. Everything
// comes in through the properties; a card's action leaves through `toggle_share` with its row.
Item {
    id: page

    property string page_title
    property string page_body
    property string sharing_overview_title: "Privacy Overview"
    property string sharing_label_private: "Private"
    property string sharing_label_shared: "Shared"
    property string sharing_label_revoked: "Revoked"
    property string sharing_summary
    property string sharing_rules_title: "Memory Sharing Rules"
    property string sharing_empty
    property int sharing_private_count
    property int sharing_shared_count
    property int sharing_revoked_count
    property var sharing_rules: []
    property real available_height
    property real content_width

    signal toggle_share(int row)

    readonly property int rule_count: sharing_rules ? sharing_rules.length : 0
    readonly property real inner_width: content_width - 40

    // A card's action ends here: the handler replaces the list, and with it the card.
    function toggle_row(row) {
        page.toggle_share(row)
    }

    implicitWidth: content_width
    implicitHeight: available_height
    width: content_width
    height: available_height

    PageHeader {
        id: header
        objectName: "sharing_header"
        x: 0
        y: 18
        width: page.content_width
        height: implicitHeight
        title: page.page_title
        body: page.page_body
        action_label: ""
    }

    // Overview panel: its natural height, never stretched.
    Rectangle {
        id: overview
        objectName: "sharing_overview_panel"
        x: 0
        y: header.y + header.height + 16
        width: page.content_width
        height: overviewBody.y + overviewBody.height + 20
        color: "#111827"
        border.width: 1
        border.color: "#2A3A4F"
        radius: 8

        PlainLabel {
            id: overviewTitle
            objectName: "sharing_overview_title_line"
            visible: page.sharing_overview_title !== ""
            x: 20
            y: 20
            width: page.inner_width
            elide: Text.ElideRight
            maximumLineCount: 1
            text: page.sharing_overview_title
            font.pixelSize: 16
            font.weight: 700
            color: "#E8EDF3"
        }

        Item {
            id: overviewBody
            x: 20
            y: 20 + (overviewTitle.visible ? overviewTitle.implicitHeight + 8 : 0)
            width: page.inner_width
            height: counterRow.height + 8 + summary.implicitHeight

            Row {
                id: counterRow
                objectName: "sharing_counter_row"
                width: parent.width
                height: 64
                spacing: 8

                readonly property real card_width: (width - 16) / 3

                SharingCounterCard {
                    objectName: "sharing_counter_private"
                    width: counterRow.card_width
                    count: page.sharing_private_count
                    count_color: "#7A8A9F"
                    label: page.sharing_label_private
                }
                SharingCounterCard {
                    objectName: "sharing_counter_shared"
                    width: counterRow.card_width
                    count: page.sharing_shared_count
                    count_color: "#8794C7"
                    label: page.sharing_label_shared
                }
                SharingCounterCard {
                    objectName: "sharing_counter_revoked"
                    width: counterRow.card_width
                    count: page.sharing_revoked_count
                    count_color: "#D44040"
                    label: page.sharing_label_revoked
                }
            }

            PlainLabel {
                id: summary
                objectName: "sharing_summary_text"
                y: counterRow.height + 8
                width: parent.width
                wrapMode: Text.WordWrap
                text: page.sharing_summary
                font.pixelSize: 12
                color: "#7A8A9F"
            }
        }
    }

    // Rules panel: all the height that is left.
    Rectangle {
        id: rulesPanel
        objectName: "sharing_rules_panel"
        x: 0
        y: overview.y + overview.height + 16
        width: page.content_width
        height: Math.max(0, page.available_height - 18 - y)
        color: "#111827"
        border.width: 1
        border.color: "#2A3A4F"
        radius: 8

        PlainLabel {
            id: rulesTitle
            objectName: "sharing_rules_title_line"
            visible: page.sharing_rules_title !== ""
            x: 20
            y: 20
            width: page.inner_width
            elide: Text.ElideRight
            maximumLineCount: 1
            text: page.sharing_rules_title
            font.pixelSize: 16
            font.weight: 700
            color: "#E8EDF3"
        }

        // The rules area: the empty state or the list, filling it.
        Item {
            id: rulesArea
            objectName: "sharing_rules_area"
            x: 20
            y: 20 + (rulesTitle.visible ? rulesTitle.implicitHeight + 8 : 0)
            width: page.inner_width
            height: Math.max(0, rulesPanel.height - 20 - y)

            Loader {
                objectName: "sharing_empty_slot"
                active: page.rule_count === 0
                visible: active
                anchors.fill: parent
                sourceComponent: StatCard {
                    objectName: "sharing_empty_state"
                    icon: "🔒"
                    title: "All Private"
                    body: page.sharing_empty
                }
            }

            Loader {
                objectName: "sharing_rules_list_slot"
                active: page.rule_count > 0
                visible: active
                anchors.fill: parent
                sourceComponent: SharingRulesList {
                    objectName: "sharing_rules_list"
                    rows: page.sharing_rules
                    onToggle_row: function(row) { page.toggle_row(row) }
                }
            }
        }
    }
}
