import QtQuick
import QtQuick.Controls

// The story page ("My Story"): the header, then one scrolling column with the owner card, the
// signals card, the artifacts card and the direction card. The column is a list view over the
// artifacts, so a vault of many memories creates only the artifact cards in sight: the owner
// and signals cards and the top of the artifacts card are its header, the rest of the artifacts
// card and the direction card its footer, and each row draws its stretch of the card's frame.
// The page writes none of its properties; its clicks leave through the three signals.
Item {
    id: page

    property string page_title
    property string page_body
    property string owner_initials
    property string owner_display_name
    property string record_summary
    property string record_readiness_prefix: "Readiness:"
    property string record_readiness
    property string record_signals_title: "Signals (MVR)"
    property string record_signals_empty: "No signals recorded yet."
    property var record_signals: []
    property string record_artifacts_title: "Evidence (Artifacts)"
    property string record_artifacts_empty: "No artifacts yet. Memories stored in the vault appear here."
    property var record_artifacts: []
    property string record_verified_label: "Verified"
    property string record_unverified_label: "Unverified"
    property string record_direction_title: "Current Direction"
    property string record_intents_empty: "No direction set yet."
    property var record_intents: []
    property string record_reflect_label: "Reflect"
    property string record_update_label: "Update"
    property real available_height
    property real content_width

    signal reflect()
    signal update_intent()
    signal open_artifact(int index)

    readonly property int signal_count: record_signals ? record_signals.length : 0
    readonly property int artifact_count: record_artifacts ? record_artifacts.length : 0
    readonly property int intent_count: record_intents ? record_intents.length : 0
    readonly property real inner_width: content_width - 40

    // Natural heights of the parts of the column (texts measured by the metrics below).
    readonly property real signals_natural: 20 + (record_signals_title !== "" ? titleMetrics.implicitHeight + 8 : 0)
                                            + (signal_count === 0 ? noteMetrics.implicitHeight
                                                                  : signal_count * 44 + (signal_count - 1) * 10)
                                            + 20
    readonly property real artifacts_top: 20 + (record_artifacts_title !== "" ? titleMetrics.implicitHeight + 8 : 0)
                                          + (artifact_count === 0 ? artifactsEmptyMetrics.implicitHeight : 0)
    // Each artifact row is its 52-pixel card and the 8 below it; the last 8 count towards the
    // card's bottom padding.
    readonly property real artifacts_bottom: artifact_count === 0 ? 20 : 12
    readonly property real direction_natural: 20 + 28
                                              + (intent_count === 0 ? 8 + noteMetrics.implicitHeight : intent_count * (8 + 34))
                                              + 20
    readonly property real column_natural: 18 + 88 + 16 + signals_natural + 16 + artifacts_top
                                           + artifact_count * 60 + artifacts_bottom + 16 + direction_natural + 18
    // A column shorter than the scroll area shares the rest among the three section cards.
    readonly property real section_extra: Math.max(0, scroll.height - column_natural) / 3

    function open_artifact_at(row) {
        page.open_artifact(row)
    }

    implicitWidth: content_width
    implicitHeight: available_height
    width: content_width
    height: available_height

    // Measures of the one-line titles and notes and of the wrapped artifacts note; never shown.
    PlainLabel { id: titleMetrics; visible: false; text: "Hg"; font.pixelSize: 16; font.weight: 700 }
    PlainLabel { id: noteMetrics; visible: false; text: "Hg"; font.pixelSize: 13 }
    PlainLabel {
        id: artifactsEmptyMetrics
        visible: false
        width: page.inner_width
        wrapMode: Text.WordWrap
        text: page.record_artifacts_empty
        font.pixelSize: 13
    }

    PageHeader {
        id: header
        objectName: "record_header"
        x: 0
        y: 18
        width: page.content_width
        height: implicitHeight
        title: page.page_title
        body: page.page_body
        action_label: ""
    }

    ListView {
        id: scroll
        objectName: "record_scroll"
        x: 0
        y: header.y + header.height
        width: page.content_width
        height: Math.max(50, page.available_height - y)
        clip: true
        cacheBuffer: 0
        // No current item: the view would keep it alive out of sight, and a new model makes
        // the first row current again.
        currentIndex: -1
        onCurrentIndexChanged: if (currentIndex !== -1) currentIndex = -1
        boundsBehavior: Flickable.StopAtBounds
        model: page.record_artifacts

        ScrollBar.vertical: KitScrollBar { objectName: "record_scroll_bar" }

        // Until the owner scrolls, the column stays at its top while its header settles (the
        // view would otherwise keep its first row in place and push the header out of sight).
        property bool moved_by_owner: false
        onMovementStarted: moved_by_owner = true

        header: Item {
            id: top
            width: page.content_width
            height: signalsCard.y + signalsCard.height + 16 + page.artifacts_top
            onHeightChanged: if (!scroll.moved_by_owner) Qt.callLater(scroll.positionViewAtBeginning)

            // Owner card: avatar, name column, free gap, Reflect.
            Rectangle {
                id: ownerCard
                objectName: "owner_card"
                x: 0
                y: 18
                width: page.content_width
                height: 88
                color: "#111827"
                border.width: 1
                border.color: "#2A3A4F"
                radius: 8

                readonly property real name_room: width - 32 - 52 - 3 * 14 - reflectButton.width

                Rectangle {
                    objectName: "owner_avatar"
                    x: 16
                    y: 16
                    width: 52
                    height: 52
                    radius: 26
                    color: "#1A2332"
                    border.width: 1
                    border.color: "#2A3A4F"

                    PlainLabel {
                        objectName: "owner_initials_text"
                        x: (52 - width) / 2
                        y: (52 - height) / 2
                        text: page.owner_initials
                        font.pixelSize: 20
                        font.weight: 700
                        color: "#C9A84C"
                    }
                }

                Column {
                    id: nameColumn
                    objectName: "owner_name_column"
                    x: 16 + 52 + 14
                    width: Math.min(Math.max(nameText.implicitWidth, summaryText.implicitWidth,
                                             readinessLoader.implicitWidth, 1),
                                    Math.max(0, ownerCard.name_room))
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4

                    PlainLabel {
                        id: nameText
                        objectName: "owner_display_name_text"
                        width: nameColumn.width
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        text: page.owner_display_name
                        font.pixelSize: 18
                        font.weight: 700
                        color: "#E8EDF3"
                    }
                    // At most two lines, so the card keeps its height.
                    PlainLabel {
                        id: summaryText
                        objectName: "owner_summary_text"
                        width: nameColumn.width
                        wrapMode: Text.WordWrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        text: page.record_summary
                        font.pixelSize: 12
                        color: "#7A8A9F"
                    }
                    Loader {
                        id: readinessLoader
                        active: page.record_readiness !== ""
                        visible: active
                        width: nameColumn.width
                        sourceComponent: PlainLabel {
                            objectName: "owner_readiness_line"
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            text: page.record_readiness_prefix + " " + page.record_readiness
                            font.pixelSize: 12
                            color: "#4ADE80"
                        }
                    }
                }

                RecordButton {
                    id: reflectButton
                    objectName: "reflect_button"
                    x: ownerCard.width - 16 - width
                    y: 16 + (56 - 28) / 2
                    width: implicitWidth
                    text: page.record_reflect_label
                    onClicked: page.reflect()
                }
            }

            // Signals card.
            Rectangle {
                id: signalsCard
                objectName: "signals_card"
                x: 0
                y: ownerCard.y + ownerCard.height + 16
                width: page.content_width
                height: page.signals_natural + page.section_extra
                color: "#111827"
                border.width: 1
                border.color: "#2A3A4F"
                radius: 8

                PlainLabel {
                    id: signalsTitle
                    objectName: "signals_title_line"
                    visible: page.record_signals_title !== ""
                    x: 20
                    y: 20
                    width: page.inner_width
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    text: page.record_signals_title
                    font.pixelSize: 16
                    font.weight: 700
                    color: "#E8EDF3"
                }

                Column {
                    objectName: "signals_list"
                    x: 20
                    y: 20 + (signalsTitle.visible ? titleMetrics.implicitHeight + 8 : 0)
                    width: page.inner_width
                    spacing: 10

                    PlainLabel {
                        objectName: "signals_empty_note"
                        visible: page.signal_count === 0
                        width: parent.width
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        text: page.record_signals_empty
                        font.pixelSize: 13
                        color: "#7A8A9F"
                    }
                    // The signals never grow with the vault.
                    Repeater {
                        model: page.record_signals
                        delegate: SignalCard {
                            required property var modelData
                            required property int index
                            objectName: "signal_card_" + index
                            width: page.inner_width
                            row_index: index
                            record: modelData
                        }
                    }
                }
            }

            // Top of the artifacts card: its frame's upper edge, the title and the empty note.
            Item {
                objectName: "artifacts_card_top"
                x: 0
                y: signalsCard.y + signalsCard.height + 16
                width: page.content_width
                height: page.artifacts_top
                clip: true

                Rectangle {
                    width: parent.width
                    height: parent.height + 16
                    color: "#111827"
                    border.width: 1
                    border.color: "#2A3A4F"
                    radius: 8
                }

                PlainLabel {
                    id: artifactsTitle
                    objectName: "artifacts_title_line"
                    visible: page.record_artifacts_title !== ""
                    x: 20
                    y: 20
                    width: page.inner_width
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    text: page.record_artifacts_title
                    font.pixelSize: 16
                    font.weight: 700
                    color: "#E8EDF3"
                }

                PlainLabel {
                    objectName: "artifacts_empty_note"
                    visible: page.artifact_count === 0
                    x: 20
                    y: 20 + (artifactsTitle.visible ? titleMetrics.implicitHeight + 8 : 0)
                    width: page.inner_width
                    wrapMode: Text.WordWrap
                    text: page.record_artifacts_empty
                    font.pixelSize: 13
                    color: "#7A8A9F"
                }
            }
        }

        // One artifact: its card and the stretch of the artifacts card's side edges beside it.
        delegate: Item {
            id: strip
            required property var modelData
            required property int index
            width: page.content_width
            height: 60

            Rectangle {
                anchors.fill: parent
                color: "#111827"
            }
            Rectangle { x: 0; width: 1; height: strip.height; color: "#2A3A4F" }
            Rectangle { x: strip.width - 1; width: 1; height: strip.height; color: "#2A3A4F" }

            ArtifactCard {
                objectName: "artifact_card_" + strip.index
                x: 20
                y: 0
                width: page.inner_width
                row_index: strip.index
                record: strip.modelData
                verified_label: page.record_verified_label
                unverified_label: page.record_unverified_label
                onClicked: function(row) { page.open_artifact_at(row) }
            }
        }

        footer: Item {
            width: page.content_width
            height: artifactsBottom.height + 16 + directionCard.height + 18

            // Bottom of the artifacts card: the rest of its padding and its share of the stretch.
            Item {
                id: artifactsBottom
                objectName: "artifacts_card_bottom"
                x: 0
                y: 0
                width: page.content_width
                height: page.artifacts_bottom + page.section_extra
                clip: true

                Rectangle {
                    y: -16
                    width: parent.width
                    height: parent.height + 16
                    color: "#111827"
                    border.width: 1
                    border.color: "#2A3A4F"
                    radius: 8
                }
            }

            Rectangle {
                id: directionCard
                objectName: "direction_card"
                x: 0
                y: artifactsBottom.height + 16
                width: page.content_width
                height: page.direction_natural + page.section_extra
                color: "#111827"
                border.width: 1
                border.color: "#2A3A4F"
                radius: 8

                PlainLabel {
                    objectName: "direction_title"
                    x: 20
                    y: 20
                    width: Math.max(0, page.inner_width - updateButton.width)
                    height: 28
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    text: page.record_direction_title
                    font.pixelSize: 16
                    font.weight: 700
                    color: "#E8EDF3"
                }
                RecordButton {
                    id: updateButton
                    objectName: "update_button"
                    x: 20 + page.inner_width - width
                    y: 20
                    width: implicitWidth
                    text: page.record_update_label
                    onClicked: page.update_intent()
                }

                Column {
                    objectName: "intents_list"
                    x: 20
                    y: 20 + 28 + 8
                    width: page.inner_width
                    spacing: 8

                    PlainLabel {
                        objectName: "intents_empty_note"
                        visible: page.intent_count === 0
                        width: parent.width
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        text: page.record_intents_empty
                        font.pixelSize: 13
                        color: "#7A8A9F"
                    }
                    // The intents never grow with the vault.
                    Repeater {
                        model: page.record_intents
                        delegate: IntentCard {
                            required property var modelData
                            required property int index
                            objectName: "intent_card_" + index
                            width: page.inner_width
                            row_index: index
                            record: modelData
                        }
                    }
                }
            }
        }
    }
}
