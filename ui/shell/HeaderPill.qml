import QtQuick

// One navigation pill of the header bar: a rounded box whose label is sized to its text and
// centred, highlighted while its page is the active one. Pointer-only: it takes no focus and
// is not announced as a button, only its label is visible to assistive technology.
Item {
    id: pill

    property string page_id
    property string label
    property string active_page
    readonly property bool current: active_page === page_id

    signal activated(string page_id)

    height: 32

    Rectangle {
        anchors.fill: parent
        radius: 6
        border.width: 0
        color: pill.current ? "#1A2332" : "transparent"
    }

    Text {
        id: label_text
        objectName: "label"
        x: Math.round((pill.width - width) / 2)
        y: Math.round((pill.height - height) / 2)
        text: pill.label
        textFormat: Text.PlainText
        font.pixelSize: 13
        font.weight: 700
        color: pill.current ? "#C9A84C" : "#7A8A9F"
    }

    MouseArea {
        anchors.fill: parent
        onClicked: pill.activated(pill.page_id)
    }
}
