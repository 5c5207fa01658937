import QtQuick
import QtQuick.Controls

// The card of the gate screen through which the owner creates or unlocks the vault: title,
// explanation, passphrase and confirm inputs, the primary button and the message line. The
// card is 420 wide, 304 high in create mode and 260 otherwise, and higher while its texts need
// more (a long message): the inputs and the button keep their height. Hidden rows keep their
// place. The primary button raises `submit` with the passphrase as typed; Enter in an input
// raises nothing.
Item {
    id: panel

    property string runtime_title
    property string runtime_detail
    property string runtime_message
    property string passphrase_label
    property string confirm_passphrase_label
    property string primary_action_label
    property bool show_passphrase
    property bool needs_vault
    property bool show_primary_action
    property alias passphrase_input: passphrase_field.text
    property alias confirm_input: confirm_field.text

    signal submit(string passphrase)

    // Inner column: padding 28, spacing 14, six cells, each at its natural height; a hidden
    // input or button row may give up its height, a shown one never does.
    readonly property var natural_heights: [title_text.implicitHeight, detail_text.implicitHeight,
        passphrase_field.implicitHeight, confirm_field.implicitHeight,
        primary_button.implicitHeight, message_text.implicitHeight]
    readonly property var shown_rows: [true, true, show_passphrase, needs_vault,
                                       show_primary_action, true]
    readonly property real needed_height: 2 * 28 + 5 * 14 + natural_heights.reduce(
        (sum, h, i) => sum + (i >= 2 && i <= 4 && !shown_rows[i] ? 0 : h), 0)

    width: 420
    height: Math.max(needs_vault ? 304 : 260, Math.ceil(needed_height))

    // Height left over is shared equally. A shortfall (only while a hidden row's natural
    // height does not fit) is taken from the hidden rows; the card grows before any shown row
    // would have to give.
    readonly property var cell_heights: {
        const natural = natural_heights
        const avail = height - 2 * 28 - 5 * 14
        let sizes = natural.slice()
        let diff = avail - natural.reduce((a, b) => a + b, 0)
        if (diff >= 0) {
            return sizes.map(h => h + diff / sizes.length)
        }
        // Shrinks the cells that can, equally, each no lower than its minimum.
        function shrink(minimum) {
            for (let round = 0; round < 6 && diff < -0.001; ++round) {
                const open = sizes.map((h, i) => h > minimum[i] + 0.001 ? i : -1).filter(i => i >= 0)
                if (open.length === 0) break
                const share = diff / open.length
                for (const i of open) {
                    const next = Math.max(minimum[i], sizes[i] + share)
                    diff -= next - sizes[i]
                    sizes[i] = next
                }
            }
        }
        shrink(natural.map((h, i) => i >= 2 && i <= 4 && !shown_rows[i] ? 0 : h))
        return sizes
    }
    function cell_y(index) {
        let y = 28
        for (let i = 0; i < index; ++i) y += cell_heights[i] + 14
        return y
    }

    // Gold glow of radius 28 around the card, fading outwards (translucent rings).
    Repeater {
        model: 7
        delegate: Rectangle {
            required property int index
            readonly property real spread: (index + 1) * 4
            x: -spread; y: -spread
            width: panel.width + 2 * spread
            height: panel.height + 2 * spread
            radius: 16 + spread
            color: "#08C9A84C"
            z: -1
        }
    }

    Rectangle {
        objectName: "vault_card"
        anchors.fill: parent
        color: "#141820"
        radius: 16
        border.width: 1
        border.color: "#C9A84C"
    }

    Text {
        id: title_text
        objectName: "vault_title"
        x: 28; width: 364
        y: panel.cell_y(0); height: panel.cell_heights[0]
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: panel.runtime_title
        textFormat: Text.PlainText
        font.pixelSize: 20
        font.weight: 700
        color: "#F0C040"
    }

    Text {
        id: detail_text
        objectName: "vault_detail"
        x: 28; width: 364
        y: panel.cell_y(1); height: panel.cell_heights[1]
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
        text: panel.runtime_detail
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: "#A09070"
    }

    PassphraseField {
        id: passphrase_field
        objectName: "passphrase_field"
        x: 28; width: 364
        y: panel.cell_y(2); height: panel.cell_heights[2]
        label: panel.passphrase_label
        visible: panel.show_passphrase
        enabled: panel.show_passphrase
    }

    PassphraseField {
        id: confirm_field
        objectName: "confirm_field"
        x: 28; width: 364
        y: panel.cell_y(3); height: panel.cell_heights[3]
        label: panel.confirm_passphrase_label
        visible: panel.needs_vault
        enabled: panel.needs_vault
    }

    // Primary-action row: the button at its preferred width, centred in the 364.
    Item {
        x: 28; width: 364
        y: panel.cell_y(4); height: panel.cell_heights[4]

        Button {
            id: primary_button
            objectName: "primary_button"
            x: Math.round((parent.width - width) / 2)
            height: parent.height
            implicitHeight: 30
            leftPadding: 18
            rightPadding: 18
            topPadding: 4
            bottomPadding: 4
            visible: panel.show_primary_action
            enabled: panel.show_primary_action
            text: panel.primary_action_label
            font.pixelSize: 13
            font.weight: 700
            onClicked: panel.submit(passphrase_field.text)

            contentItem: Text {
                text: primary_button.text
                textFormat: Text.PlainText
                font: primary_button.font
                color: "#0A0F18"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                implicitHeight: 30
                radius: 6
                color: primary_button.down ? "#B8973E" : "#C9A84C"
                border.width: primary_button.visualFocus ? 2 : 0
                border.color: "#E8EDF3"
            }
        }
    }

    Text {
        id: message_text
        objectName: "vault_message"
        x: 28; width: 364
        y: panel.cell_y(5); height: panel.cell_heights[5]
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap  // a long file name breaks where it must
        visible: panel.runtime_message !== ""
        text: panel.runtime_message
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: "#E04040"
    }
}
