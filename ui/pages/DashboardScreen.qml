import QtQuick

// The dashboard ("home"): owner header with the lock button, the inbox alert, the six counters,
// the recent memories and the quick actions. Every value comes in through the properties below;
// the page writes none of them and answers only through its three signals.
Item {
    id: page

    property real available_height
    property real content_width

    property string inbox_alert
    property string inbox_detail
    property string kind_achievement
    property string kind_aspiration
    property string kind_connection
    property string kind_evidence
    property string kind_reflection
    property string kind_snapshot
    property string lock_label
    property string owner_name
    property string quick_actions_title
    property string quick_activity_label
    property string quick_memories_label
    property string quick_profile_label
    property string quick_settings_label
    property string recent_activity_empty
    property string recent_activity_title
    property var recent_memories: []
    property string stat_achievement
    property string stat_aspiration
    property string stat_connection
    property string stat_evidence
    property string stat_reflection
    property string stat_snapshot
    property string stat_total
    property string vault_header
    property string vault_info
    property string view_all_label

    // The counters card title: always at least the two parentheses.
    readonly property string vault_title: vault_header + " (" + stat_total + ")"

    signal lock_vault()
    signal open_inbox()
    signal open_page(string page_id)

    readonly property int recent_count: recent_memories ? recent_memories.length : 0

    implicitWidth: content_width
    implicitHeight: available_height
    width: content_width
    height: available_height

    // Page column: 18 above and below, 16 between the five blocks. The header (52) and the
    // alert slot (62) are fixed, the main row keeps its preferred height, and what is left
    // goes half to the quick actions card (while it has a title) and half to the spacer below.
    Item {
        id: column
        objectName: "dashboard_column"
        x: 0
        y: 0
        width: page.content_width
        height: page.available_height

        readonly property real leftover: Math.max(0, height - 36 - header.height - alertSlot.height
                                                  - mainRow.height - quickCard.preferred_height - 4 * 16)

        // 1. Header card
        Rectangle {
            id: header
            objectName: "dashboard_header"
            x: 0
            y: 18
            width: column.width
            height: 52
            color: "#1A2332"
            border.width: 1
            border.color: "#2A3A4F"
            radius: 8

            PlainLabel {
                id: houseIcon
                x: 14
                height: 52
                verticalAlignment: Text.AlignVCenter
                text: "🏠"
                font.pixelSize: 28
                color: "#C9A84C"
            }
            PlainLabel {
                id: ownerText
                objectName: "owner_name_text"
                x: houseIcon.x + houseIcon.implicitWidth + 8
                height: 52
                verticalAlignment: Text.AlignVCenter
                text: page.owner_name
                font.pixelSize: 28
                font.weight: 800
                color: "#E8EDF3"
            }
            PlainLabel {
                id: vaultInfoText
                objectName: "vault_info_text"
                x: lockBox.x - 8 - implicitWidth
                height: 52
                verticalAlignment: Text.AlignVCenter
                text: page.vault_info
                font.pixelSize: 11
                color: "#7A8A9F"
            }
            // The lock box is 58 wide; a label that needs more (with 5 px on each side) widens
            // it to the left, so the label is never cut.
            Item {
                id: lockBox
                x: header.width - 14 - width
                width: Math.max(58, Math.ceil(lockButton.implicitWidth - 32 + 10))
                height: 52
                ActionButton {
                    id: lockButton
                    objectName: "lock_button"
                    x: 0
                    y: 5
                    width: lockBox.width
                    height: 44
                    text: page.lock_label
                    onClicked: page.lock_vault()
                }
            }
        }

        // 2. Inbox alert slot: the 62 pixels are always reserved; the alert is drawn and takes
        // clicks only while there is an alert text.
        Item {
            id: alertSlot
            objectName: "inbox_alert_slot"
            x: 0
            y: header.y + header.height + 16
            width: column.width
            height: 62

            Rectangle {
                id: alertCard
                objectName: "inbox_alert"
                anchors.fill: parent
                visible: page.inbox_alert !== ""
                color: "#111827"
                border.width: 1
                border.color: "#C9A84C"
                radius: 8

                PlainLabel {
                    id: alertIcon
                    x: 20
                    height: 62
                    verticalAlignment: Text.AlignVCenter
                    text: "📥"
                    font.pixelSize: 22
                    color: "#C9A84C"
                }
                PlainLabel {
                    id: alertArrow
                    x: alertCard.width - 16 - implicitWidth
                    height: 62
                    verticalAlignment: Text.AlignVCenter
                    text: "→"
                    font.pixelSize: 18
                    color: "#C9A84C"
                }
                Item {
                    id: alertTexts
                    x: alertIcon.x + alertIcon.implicitWidth + 12
                    width: Math.max(0, alertArrow.x - 12 - x)
                    height: 62
                    readonly property real group_height: alertLine.implicitHeight + 2
                                                         + alertDetail.implicitHeight
                    PlainLabel {
                        id: alertLine
                        objectName: "inbox_alert_text"
                        y: (alertTexts.height - alertTexts.group_height) / 2
                        width: alertTexts.width
                        text: page.inbox_alert
                        font.pixelSize: 15
                        font.weight: 700
                        color: "#C9A84C"
                    }
                    PlainLabel {
                        id: alertDetail
                        objectName: "inbox_detail_text"
                        y: alertLine.y + alertLine.implicitHeight + 2
                        width: alertTexts.width
                        text: page.inbox_detail
                        font.pixelSize: 11
                        color: "#7A8A9F"
                    }
                }
                MouseArea {
                    objectName: "inbox_alert_area"
                    anchors.fill: parent
                    onClicked: page.open_inbox()
                }
            }
        }

        // 3. Main row: the counters card and the recent memories card share the width and take
        // the height the taller of the two wants.
        Item {
            id: mainRow
            objectName: "dashboard_main_row"
            x: 0
            y: alertSlot.y + alertSlot.height + 16
            width: column.width
            height: Math.max(countersCard.preferred_height, recentCard.preferred_height)

            readonly property real card_width: (width - 16) / 2

            // 3.1 Counters card
            Rectangle {
                id: countersCard
                objectName: "counters_card"
                x: 0
                width: mainRow.card_width
                height: mainRow.height
                color: "#111827"
                border.width: 1
                border.color: "#2A3A4F"
                radius: 8

                readonly property real stat_height: Math.max(statA.implicitHeight, statE.implicitHeight,
                                                             statR.implicitHeight, statAs.implicitHeight,
                                                             statS.implicitHeight, statC.implicitHeight)
                readonly property real grid_preferred: 2 * stat_height + 8
                readonly property real title_height: vaultTitleText.visible ? vaultTitleText.implicitHeight : 0
                readonly property real preferred_height: 40 + (vaultTitleText.visible ? title_height + 8 : 0)
                                                         + grid_preferred
                // Extra height is shared equally by the title line's box and the grid.
                readonly property real extra: Math.max(0, height - preferred_height)
                readonly property real title_box: vaultTitleText.visible ? title_height + extra / 2 : 0
                readonly property real grid_height: grid_preferred + (vaultTitleText.visible ? extra / 2 : extra)
                readonly property real row_height: (grid_height - 8) / 2
                readonly property real cell_width: (width - 40 - 20) / 3

                PlainLabel {
                    id: vaultTitleText
                    objectName: "vault_title_text"
                    visible: page.vault_title !== ""
                    x: 20
                    y: 20
                    width: countersCard.width - 40
                    text: page.vault_title
                    font.pixelSize: 16
                    font.weight: 700
                    color: "#E8EDF3"
                }

                Item {
                    id: counterGrid
                    objectName: "counter_grid"
                    x: 20
                    y: 20 + (vaultTitleText.visible ? countersCard.title_box + 8 : 0)
                    width: countersCard.width - 40
                    height: countersCard.grid_height

                    DashboardStatCard {
                        id: statA
                        objectName: "stat_card_achievement"
                        x: 0; y: 0
                        width: countersCard.cell_width; height: countersCard.row_height
                        icon: "🏆"; count: page.stat_achievement; label: page.kind_achievement
                    }
                    DashboardStatCard {
                        id: statE
                        objectName: "stat_card_evidence"
                        x: countersCard.cell_width + 10; y: 0
                        width: countersCard.cell_width; height: countersCard.row_height
                        icon: "📎"; count: page.stat_evidence; label: page.kind_evidence
                    }
                    DashboardStatCard {
                        id: statR
                        objectName: "stat_card_reflection"
                        x: 2 * (countersCard.cell_width + 10); y: 0
                        width: countersCard.cell_width; height: countersCard.row_height
                        icon: "💭"; count: page.stat_reflection; label: page.kind_reflection
                    }
                    DashboardStatCard {
                        id: statAs
                        objectName: "stat_card_aspiration"
                        x: 0; y: countersCard.row_height + 8
                        width: countersCard.cell_width; height: countersCard.row_height
                        icon: "🎯"; count: page.stat_aspiration; label: page.kind_aspiration
                    }
                    DashboardStatCard {
                        id: statS
                        objectName: "stat_card_snapshot"
                        x: countersCard.cell_width + 10; y: countersCard.row_height + 8
                        width: countersCard.cell_width; height: countersCard.row_height
                        icon: "🪞"; count: page.stat_snapshot; label: page.kind_snapshot
                    }
                    DashboardStatCard {
                        id: statC
                        objectName: "stat_card_connection"
                        x: 2 * (countersCard.cell_width + 10); y: countersCard.row_height + 8
                        width: countersCard.cell_width; height: countersCard.row_height
                        icon: "🔗"; count: page.stat_connection; label: page.kind_connection
                    }
                }
            }

            // 3.2 Recent memories card
            Rectangle {
                id: recentCard
                objectName: "recent_card"
                x: mainRow.card_width + 16
                width: mainRow.card_width
                height: mainRow.height
                color: "#111827"
                border.width: 1
                border.color: "#2A3A4F"
                radius: 8

                readonly property bool has_title: page.recent_activity_title !== ""
                readonly property real title_height: has_title ? recentTitleText.implicitHeight : 0
                // The list column: empty card or rows, then a stretching spacer, then the
                // "view all" line, 8 apart.
                readonly property real list_preferred: (page.recent_count === 0
                                                        ? emptyCard.height + 8
                                                        : page.recent_count * (44 + 8))
                                                       + 8 + viewAllText.implicitHeight
                readonly property real preferred_height: 40 + (has_title ? title_height + 8 : 0)
                                                         + list_preferred

                PlainLabel {
                    id: recentTitleText
                    objectName: "recent_title_text"
                    visible: recentCard.has_title
                    x: 20
                    y: 20
                    width: recentCard.width - 40
                    text: page.recent_activity_title
                    font.pixelSize: 16
                    font.weight: 700
                    color: "#E8EDF3"
                }

                Item {
                    id: listColumn
                    objectName: "recent_list"
                    x: 20
                    y: 20 + (recentCard.has_title ? recentCard.title_height + 8 : 0)
                    width: recentCard.width - 40
                    height: recentCard.height - 20 - y

                    StatCard {
                        id: emptyCard
                        objectName: "recent_empty_card"
                        visible: page.recent_count === 0
                        x: 0
                        y: 0
                        width: listColumn.width
                        height: implicitHeight
                        icon: "📂"
                        title: ""
                        body: page.recent_activity_empty
                    }

                    Repeater {
                        id: recentRepeater
                        model: page.recent_memories
                        delegate: Rectangle {
                            id: recentRow
                            required property var modelData
                            required property int index
                            objectName: "recent_row_" + index
                            x: 0
                            y: index * (44 + 8)
                            width: listColumn.width
                            height: 44
                            color: "transparent"
                            border.width: index === page.recent_count - 1 ? 0 : 1
                            border.color: "#2A3A4F"

                            // The content band: 28 high from 8 below the row's top, or as high
                            // as the title and meta lines need when the font makes them taller.
                            readonly property real band_height: Math.max(28, recentTitle.implicitHeight + 1
                                                                             + recentMeta.implicitHeight)
                            PlainLabel {
                                id: recentIcon
                                x: 0
                                y: 8
                                height: recentRow.band_height
                                verticalAlignment: Text.AlignVCenter
                                text: recentRow.modelData.icon !== undefined ? recentRow.modelData.icon : ""
                                font.pixelSize: 18
                                color: "#E8EDF3"
                            }
                            Item {
                                x: recentIcon.implicitWidth + 10
                                y: 8
                                width: Math.max(0, recentRow.width - x)
                                height: recentRow.band_height
                                PlainLabel {
                                    id: recentTitle
                                    objectName: "recent_row_title"
                                    y: 0
                                    width: parent.width
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    text: recentRow.modelData.title !== undefined ? recentRow.modelData.title : ""
                                    font.pixelSize: 13
                                    font.weight: 600
                                    color: "#E8EDF3"
                                }
                                PlainLabel {
                                    id: recentMeta
                                    objectName: "recent_row_meta"
                                    y: recentTitle.implicitHeight + 1
                                    width: parent.width
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    text: recentRow.modelData.meta !== undefined ? recentRow.modelData.meta : ""
                                    font.pixelSize: 11
                                    color: "#7A8A9F"
                                }
                            }
                        }
                    }

                    PlainLabel {
                        id: viewAllText
                        objectName: "view_all_text"
                        x: 0
                        y: listColumn.height - implicitHeight
                        width: listColumn.width
                        text: page.view_all_label
                        font.pixelSize: 12
                        font.weight: 600
                        color: "#C9A84C"
                    }
                }
            }
        }

        // 4. Quick actions card
        Rectangle {
            id: quickCard
            objectName: "quick_actions_card"
            x: 0
            y: mainRow.y + mainRow.height + 16
            width: column.width
            height: preferred_height + (has_title ? column.leftover / 2 : 0)
            color: "#111827"
            border.width: 1
            border.color: "#2A3A4F"
            radius: 8

            readonly property bool has_title: page.quick_actions_title !== ""
            readonly property real preferred_height: 20 + (has_title ? quickTitleText.implicitHeight + 8 : 0)
                                                     + 44 + 20

            PlainLabel {
                id: quickTitleText
                objectName: "quick_actions_title_text"
                visible: quickCard.has_title
                x: 20
                y: 20
                width: quickCard.width - 40
                text: page.quick_actions_title
                font.pixelSize: 16
                font.weight: 700
                color: "#E8EDF3"
            }

            // The button row stays 20 px above the card's bottom edge, at the left.
            Item {
                id: quickRow
                objectName: "quick_actions_row"
                x: 20
                y: quickCard.height - 20 - 44
                width: quickCard.width - 40
                height: 44

                ActionButton {
                    id: quickMemories
                    objectName: "quick_memories"
                    x: 0
                    width: 114
                    height: 44
                    text: page.quick_memories_label
                    onClicked: page.open_page("memories")
                }
                ActionButton {
                    id: quickProfile
                    objectName: "quick_profile"
                    x: quickMemories.x + quickMemories.width + 8
                    width: 68
                    height: 44
                    text: page.quick_profile_label
                    onClicked: page.open_page("record")
                }
                ActionButton {
                    id: quickActivity
                    objectName: "quick_activity"
                    x: quickProfile.x + quickProfile.width + 8
                    width: 92
                    height: 44
                    text: page.quick_activity_label
                    onClicked: page.open_page("activity")
                }
                ActionButton {
                    id: quickSettings
                    objectName: "quick_settings"
                    x: quickActivity.x + quickActivity.width + 8
                    width: 76
                    height: 44
                    text: page.quick_settings_label
                    onClicked: page.open_page("settings")
                }
            }
        }
        // 5. The bottom spacer is the room left below the quick actions card.
    }
}
