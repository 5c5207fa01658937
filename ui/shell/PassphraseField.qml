import QtQuick
import QtQuick.Controls

// A single-line input for a passphrase: what is typed is masked, the input method is told the
// text is sensitive (no prediction, no learning, nothing shown), and assistive technology
// learns only the field's label, never its content.
TextField {
    id: field

    property string label

    // No limit of its own: what is typed is kept whole (the toolkit's default is 32,767).
    maximumLength: 2147483647
    implicitHeight: 30
    leftPadding: 10
    rightPadding: 10
    topPadding: 4
    bottomPadding: 4
    echoMode: TextInput.Password
    inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhHiddenText
    placeholderText: label
    placeholderTextColor: "#7A8A9F"
    color: "#E8EDF3"
    selectionColor: "#C9A84C"
    selectedTextColor: "#0A0F18"
    font.pixelSize: 13
    verticalAlignment: TextInput.AlignVCenter
    // Nothing may copy the secret out of the field.
    selectByMouse: false
    persistentSelection: false

    // The input's own accessible face would report its text (the passphrase) as its value, so
    // it is left out of the accessibility tree; a stand-in over it reports a text input named
    // after the field's label whose value is one mask character per typed character.
    Accessible.ignored: true

    Item {
        objectName: "passphrase_accessible"
        anchors.fill: parent
        readonly property string text: "\u2022".repeat(field.length)
        Accessible.role: Accessible.EditableText
        Accessible.name: field.label
        Accessible.description: field.label
        Accessible.passwordEdit: true
        Accessible.editable: true
        Accessible.focusable: true
        Accessible.focused: field.activeFocus
    }

    background: Rectangle {
        implicitHeight: 30
        radius: 6
        color: "#0D1320"
        border.width: 1
        border.color: field.activeFocus ? "#C9A84C" : "#2A3A4F"
    }
}
