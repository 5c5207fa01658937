import QtQuick

// A card of the settings page: a bordered panel whose content column starts 20 in from every
// edge, with 8 between its children. The heading exists only while its text is not empty, so
// without it the next child moves up to the top padding.
Rectangle {
    id: card

    property string heading: ""
    default property alias content: column.data

    implicitHeight: column.implicitHeight + 40
    color: "#111827"
    border.width: 1
    border.color: "#2A3A4F"
    radius: 8

    Column {
        id: column
        x: 20
        y: 20
        width: card.width - 40
        spacing: 8

        Loader {
            width: column.width
            active: card.heading !== ""
            visible: active
            sourceComponent: SettingsSectionHeading {
                objectName: "settings_heading"
                text: card.heading
            }
        }
    }
}
