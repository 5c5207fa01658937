import QtQuick

// The button of destructive actions: transparent with a red border and label.
KitButton {
    fill_color: "transparent"
    border_idle: "#D44040"
    border_focused: "#E8EDF3"
    label_color: "#D44040"
}
