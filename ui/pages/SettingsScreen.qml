import QtQuick
import QtQuick.Controls

// The settings page (page id "settings"): the header, then a scrolling column of six cards:
// language (hint, current language, the four language buttons and the status line), privacy,
// apps, passphrase, export, and the danger card whose button opens the "Remove Me" page.
// Every text comes in through the properties; the page keeps no state.
Item {
    id: page

    property string title
    property string body
    property string language_title
    property string language_hint
    property string option_en
    property string option_es
    property string option_fr
    property string option_de
    property string language_selected
    property string language_status
    property string privacy_section
    property string privacy_section_hint
    property string apps_section
    property string apps_section_hint
    property string passphrase_section
    property string passphrase_section_hint
    property string export_section
    property string export_section_hint
    property string remove_section
    property string remove_section_hint
    property string remove_open: "Open Remove Me"
    property real available_height
    property real content_width

    signal change_language(string code)
    signal open_remove_me()

    width: content_width
    height: available_height

    component HintText: PlainLabel {
        width: parent ? parent.width : 0
        color: "#7A8A9F"
        font.pixelSize: 13
        wrapMode: Text.WordWrap
    }

    // One of the four language buttons: a single look, no focus; a click raises `picked`.
    component LanguageButton: Rectangle {
        property alias label: caption.text
        signal picked()
        width: 84
        height: 32
        color: "#1A2332"
        border.width: 1
        border.color: "#2A3A4F"
        radius: 6

        PlainLabel {
            id: caption
            objectName: "language_button_label"
            anchors.fill: parent
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: "#E8EDF3"
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
        MouseArea {
            anchors.fill: parent
            onClicked: parent.picked()
        }
    }

    PageHeader {
        id: header
        objectName: "settings_header"
        x: 0
        y: 18
        width: page.content_width
        height: 73
        title: page.title
        body: page.body
        action_label: ""
    }

    KitScrollView {
        id: scroller
        objectName: "settings_scroll"
        x: 0
        y: header.y + header.height + 16
        width: page.content_width
        height: Math.max(0, page.available_height - y)
        clip: true
        contentWidth: availableWidth
        contentHeight: sections.implicitHeight
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

        Column {
            id: sections
            objectName: "settings_sections"
            width: scroller.availableWidth
            spacing: 16
            bottomPadding: 18

            SettingsCard {
                objectName: "language_card"
                width: sections.width
                heading: page.language_title

                Column {
                    objectName: "language_column"
                    width: parent.width
                    spacing: 8

                    HintText {
                        objectName: "language_hint"
                        text: page.language_hint
                    }
                    PlainLabel {
                        objectName: "language_selected_line"
                        width: parent.width
                        text: page.language_selected
                        color: "#C9A84C"
                        font.pixelSize: 13
                    }
                    Row {
                        objectName: "language_buttons"
                        height: 32
                        spacing: 8

                        LanguageButton { objectName: "language_en"; label: page.option_en; onPicked: page.change_language("en") }
                        LanguageButton { objectName: "language_es"; label: page.option_es; onPicked: page.change_language("es") }
                        LanguageButton { objectName: "language_fr"; label: page.option_fr; onPicked: page.change_language("fr") }
                        LanguageButton { objectName: "language_de"; label: page.option_de; onPicked: page.change_language("de") }
                    }
                    // Hidden while empty, but it keeps its row.
                    PlainLabel {
                        objectName: "language_status_line"
                        width: parent.width
                        opacity: page.language_status !== "" ? 1 : 0
                        text: page.language_status
                        color: "#7A8A9F"
                        font.pixelSize: 11
                        wrapMode: Text.WordWrap
                    }
                }
            }

            SettingsCard {
                objectName: "privacy_card"
                width: sections.width
                heading: page.privacy_section
                HintText { objectName: "privacy_hint"; text: page.privacy_section_hint }
            }
            SettingsCard {
                objectName: "apps_card"
                width: sections.width
                heading: page.apps_section
                HintText { objectName: "apps_hint"; text: page.apps_section_hint }
            }
            SettingsCard {
                objectName: "passphrase_card"
                width: sections.width
                heading: page.passphrase_section
                HintText { objectName: "passphrase_hint"; text: page.passphrase_section_hint }
            }
            SettingsCard {
                objectName: "export_card"
                width: sections.width
                heading: page.export_section
                HintText { objectName: "export_hint"; text: page.export_section_hint }
            }

            SettingsCard {
                objectName: "danger_card"
                width: sections.width
                border.color: "#D44040"

                PlainLabel {
                    objectName: "danger_title"
                    width: parent.width
                    text: page.remove_section
                    color: "#D44040"
                    font.pixelSize: 16
                    font.weight: Font.Bold
                }
                HintText {
                    objectName: "danger_hint"
                    text: page.remove_section_hint
                }
                DangerButton {
                    objectName: "remove_open_button"
                    width: 160
                    text: page.remove_open
                    onClicked: page.open_remove_me()
                }
            }
        }
    }
}
