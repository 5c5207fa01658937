import QtQuick
import QtQuick.Controls

// A single-line input of the compose form: the add form's input with the usual cut, copy, paste
// and select-all menu on a right click.
MemoryFormInput {
    id: input

    implicitHeight: 36

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        cursorShape: Qt.IBeamCursor
        onClicked: (mouse) => {
            input.forceActiveFocus(Qt.MouseFocusReason)
            menu.popup()
        }
    }

    Menu {
        id: menu
        objectName: "compose_input_menu"

        MenuItem {
            objectName: "menu_cut"
            text: qsTr("Cut")
            enabled: input.selectedText !== ""
            onTriggered: input.cut()
        }
        MenuItem {
            objectName: "menu_copy"
            text: qsTr("Copy")
            enabled: input.selectedText !== ""
            onTriggered: input.copy()
        }
        MenuItem {
            objectName: "menu_paste"
            text: qsTr("Paste")
            enabled: input.canPaste
            onTriggered: input.paste()
        }
        MenuItem {
            objectName: "menu_select_all"
            text: qsTr("Select All")
            enabled: input.text !== ""
            onTriggered: input.selectAll()
        }
    }
}
