import QtQuick

// The confirmation row of the delete-all and destroy steps: the question, which gives up its
// width first, then Confirm (at least 76) and Cancel (at least 62), each wide enough for its
// whole label, 10 apart, 34 high.
Item {
    id: confirmRow

    property string question
    property color question_color: "#E07070"
    property int question_weight: Font.DemiBold
    property color confirm_fill: "#3A0A0A"
    property color confirm_text_color: "#E07070"
    property string confirm_label
    property string cancel_label

    signal confirm()
    signal cancel()

    // The two buttons and their gaps: what the question cannot have.
    readonly property real buttons_width: confirmButton.width + cancelButton.width + 20

    height: 34

    PlainLabel {
        objectName: "confirm_question"
        x: 0
        width: Math.max(0, confirmRow.width - confirmRow.buttons_width)
        height: 34
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
        text: confirmRow.question
        color: confirmRow.question_color
        font.pixelSize: 12
        font.weight: confirmRow.question_weight
    }
    RemoveMeButton {
        id: confirmButton
        objectName: "confirm_button"
        x: Math.max(0, confirmRow.width - confirmRow.buttons_width) + 10
        min_width: 76
        height: 34
        color: confirmRow.confirm_fill
        border_color: "#C03A3A"
        text: confirmRow.confirm_label
        label_color: confirmRow.confirm_text_color
        font.weight: Font.Bold
        onClicked: confirmRow.confirm()
    }
    RemoveMeButton {
        id: cancelButton
        objectName: "cancel_button"
        x: confirmButton.x + confirmButton.width + 10
        min_width: 62
        height: 34
        color: "transparent"
        border_color: "#2A3A4F"
        text: confirmRow.cancel_label
        label_color: "#7A8A9F"
        onClicked: confirmRow.cancel()
    }
}
