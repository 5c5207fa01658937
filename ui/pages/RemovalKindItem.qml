import QtQuick

// One row of the selective deletion: the kind's icon, its label with the count, and at the
// right end Delete (idle) or Confirm and Cancel (armed), each at least its given width and
// wide enough for its whole label. Delete works only while the count is
// above zero. The row raises its wishes; the page owns which row is armed.
Rectangle {
    id: row

    property string icon
    property string label
    property int count: 0
    property bool armed: false
    property string delete_label
    property string confirm_label
    property string cancel_label

    signal arm()
    signal confirm()
    signal disarm()

    readonly property bool deletable: count > 0

    height: 46
    color: "#0D1320"
    border.width: 1
    border.color: "#1E2430"
    radius: 8

    PlainLabel {
        id: iconText
        objectName: "kind_icon"
        x: 12
        y: 8
        width: 24
        height: 30
        verticalAlignment: Text.AlignVCenter
        text: row.icon
        font.pixelSize: 16
    }

    PlainLabel {
        objectName: "kind_label"
        x: iconText.x + iconText.width + 10
        y: 8
        width: Math.max(0, buttons.x - 10 - x)
        height: 30
        verticalAlignment: Text.AlignVCenter
        text: row.label + " (" + row.count + ")"
        color: "#E8EDF3"
        font.pixelSize: 13
    }

    Row {
        id: buttons
        x: row.width - 12 - width
        y: 8
        spacing: 10

        Loader {
            active: row.armed
            visible: active
            sourceComponent: RemoveMeButton {
                objectName: "kind_confirm"
                min_width: 76
                height: 28
                radius: 5
                color: "#3A0A0A"
                border_color: "#C03A3A"
                text: row.confirm_label
                label_color: "#E07070"
                font.pixelSize: 11
                font.weight: Font.Bold
                onClicked: row.confirm()
            }
        }
        Loader {
            active: !row.armed
            visible: active
            sourceComponent: RemoveMeButton {
                objectName: "kind_delete"
                min_width: 76
                height: 28
                radius: 5
                enabled: row.deletable
                color: row.deletable ? "#1A2332" : "#111827"
                border_color: row.deletable ? "#2A3A4F" : "#1A1A2A"
                text: row.delete_label
                label_color: row.deletable ? "#C9A84C" : "#3A4050"
                font.pixelSize: 11
                font.weight: Font.DemiBold
                onClicked: row.arm()
            }
        }
        Loader {
            active: row.armed
            visible: active
            sourceComponent: RemoveMeButton {
                objectName: "kind_cancel"
                min_width: 62
                height: 28
                radius: 5
                color: "transparent"
                border_color: "#2A3A4F"
                text: row.cancel_label
                label_color: "#7A8A9F"
                font.pixelSize: 11
                onClicked: row.disarm()
            }
        }
    }
}
