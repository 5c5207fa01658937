import QtQuick

// The guided tour's bar along the bottom edge: step label, the step's text and the buttons
// "← Prev", "Next →" / "Finish ✓" and "End Tour". It grows to 112 high while the tour runs
// and fades in; while open it takes every click on it, so nothing beneath (the footer's Quit
// button among others) can be hit through it; closed, it takes none.
Item {
    id: bar

    property bool tour_active
    property int tour_step
    property int tour_total
    property string tour_step_label
    property string tour_text

    readonly property bool last_step: tour_step === tour_total - 1

    signal prev_clicked()
    signal next_clicked()
    signal end_clicked()

    width: 1240
    height: tour_active ? 112 : 0
    y: 820 - height
    opacity: tour_active ? 1 : 0
    visible: height > 0
    clip: true

    Behavior on height {
        NumberAnimation { duration: 200; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1] }
    }
    Behavior on opacity {
        NumberAnimation { duration: 180; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1] }
    }

    // Takes the clicks that land on the open bar and do not hit one of its buttons.
    MouseArea {
        objectName: "tour_blocker"
        anchors.fill: parent
        enabled: bar.tour_active
        acceptedButtons: Qt.AllButtons
        hoverEnabled: bar.tour_active
        onWheel: (wheel) => { wheel.accepted = true }
    }

    Rectangle {
        objectName: "tour_card"
        anchors.fill: parent
        color: "#0D1624"
        border.width: 2
        border.color: "#C9A84C"
    }

    // Content row: padding 20 left and 16 right, spacing 16, centred as a group while it fits;
    // otherwise the tour text alone gives up width and wraps.
    readonly property real row_inner: 1240 - 20 - 16
    readonly property real label_width: Math.max(120, step_label.implicitWidth)
    readonly property real buttons_width: (tour_step > 0 ? 64 + 8 : 0) + (last_step ? 88 : 64)
        + (tour_step < tour_total - 1 ? 8 + 70 : 0)
    readonly property real text_width: {
        const room = row_inner - 2 * 16 - label_width - buttons_width
        return Math.max(0, Math.min(tour_label.implicitWidth, room))
    }
    readonly property real row_left: 20 + Math.max(0,
        (row_inner - (label_width + text_width + buttons_width + 2 * 16)) / 2)

    Text {
        id: step_label
        objectName: "tour_step_label"
        x: bar.row_left
        y: 0
        width: bar.label_width
        height: bar.height
        verticalAlignment: Text.AlignVCenter
        text: bar.tour_step_label
        textFormat: Text.PlainText
        font.pixelSize: 12
        font.weight: 700
        color: "#C9A84C"
    }

    Text {
        id: tour_label
        objectName: "tour_text"
        x: bar.row_left + bar.label_width + 16
        y: 0
        width: bar.text_width
        height: bar.height
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
        text: bar.tour_text
        textFormat: Text.PlainText
        font.pixelSize: 13
        font.weight: 400
        color: "#E8EDF3"
    }

    // Buttons box: at y 0 of the bar, spacing 8.
    Row {
        objectName: "tour_buttons"
        x: bar.row_left + bar.label_width + 16 + bar.text_width + 16
        y: 0
        spacing: 8
        enabled: bar.tour_active

        Loader {
            objectName: "tour_prev_slot"
            active: bar.tour_step > 0
            visible: active
            sourceComponent: TourPrevButton {
                objectName: "tour_prev_button"
                onClicked: bar.prev_clicked()
            }
        }

        Item {
            id: next_button
            objectName: "tour_next_button"
            width: bar.last_step ? 88 : 64
            height: 30

            Rectangle {
                anchors.fill: parent
                radius: 6
                color: "#C9A84C"
                border.width: 0
            }
            Text {
                objectName: "tour_next_label"
                x: Math.round((next_button.width - width) / 2)
                y: Math.round((30 - height) / 2)
                text: bar.last_step ? "Finish ✓" : "Next →"
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.weight: 700
                color: "#0A0F18"
            }
            MouseArea {
                anchors.fill: parent
                onClicked: bar.last_step ? bar.end_clicked() : bar.next_clicked()
            }
        }

        Loader {
            objectName: "tour_end_slot"
            active: bar.tour_step < bar.tour_total - 1
            visible: active
            sourceComponent: TourEndButton {
                objectName: "tour_end_button"
                onClicked: bar.end_clicked()
            }
        }
    }
}
