import QtQuick

// The plain bordered button: transparent, slate border, light label.
KitButton {
    fill_color: "transparent"
    border_idle: "#2A3A4F"
    border_focused: "#E8EDF3"
    label_color: "#E8EDF3"
}
