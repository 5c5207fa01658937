import QtQuick

// One input of the detail overlay's edit form: a bordered box (#0D1320) holding a plain
// editable input at 10 from the box's left edge, 20 narrower than the box. Single line: Enter
// neither saves nor adds a line break. With `wrap` the input wraps its text and keeps it at
// the top (the description box).
Rectangle {
    id: box

    property alias text: input.text
    property bool wrap: false
    property string accessible_label
    readonly property alias input: input

    // Shows the start of the text (a text set from outside leaves the cursor, and so the view,
    // at its end).
    function show_start() { input.cursorPosition = 0 }

    height: 34
    color: "#0D1320"
    radius: 6
    border.width: 1
    border.color: "#2A3A4F"

    TextInput {
        id: input
        x: 10
        y: box.wrap ? 8 : 0
        width: box.width - 20
        height: box.wrap ? box.height - 16 : box.height
        verticalAlignment: box.wrap ? TextInput.AlignTop : TextInput.AlignVCenter
        wrapMode: box.wrap ? TextInput.Wrap : TextInput.NoWrap
        clip: true
        // No limit of its own: a stored text set here is kept whole, so a field the owner did
        // not touch reads back as it was set (the toolkit's default is 32,767).
        maximumLength: 2147483647
        font.pixelSize: 13
        color: "#E8EDF3"
        selectionColor: "#C9A84C"
        selectedTextColor: "#0A0F18"
        selectByMouse: true
        activeFocusOnTab: true
        readOnly: false
        enabled: true
        cursorDelegate: Rectangle { width: 1; color: "#E8EDF3"; visible: input.cursorVisible }
        Accessible.role: Accessible.EditableText
        Accessible.name: box.accessible_label
        onTextChanged: if (!activeFocus) cursorPosition = 0
    }
}
