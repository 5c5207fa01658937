import QtQuick

// The primary button: gold while `active`; while not active it is drawn dark and takes neither
// clicks nor focus. It never changes `active` itself: its user decides.
KitButton {
    id: toggle

    property bool active: true

    enabled: toggle.active
    fill_color: toggle.active ? "#C9A84C" : "#1A2332"
    border_idle: toggle.active ? "#C9A84C" : "#2A3A4F"
    border_focused: toggle.active ? "#E8EDF3" : "#2A3A4F"
    label_color: toggle.active ? "#0A0F18" : "#7A8A9F"
}
