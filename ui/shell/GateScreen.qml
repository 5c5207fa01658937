import QtQuick

// The sign-in screen shown while the vault is not unlocked: logo, product name, tagline, the
// vault panel, the four trust badges and the version line, as one column centred in the
// 1240 x 820 window.
Rectangle {
    id: gate

    property string tagline
    property string version
    property alias runtime_title: vault_panel.runtime_title
    property alias runtime_detail: vault_panel.runtime_detail
    property alias runtime_message: vault_panel.runtime_message
    property alias passphrase_label: vault_panel.passphrase_label
    property alias confirm_passphrase_label: vault_panel.confirm_passphrase_label
    property alias primary_action_label: vault_panel.primary_action_label
    property alias show_passphrase: vault_panel.show_passphrase
    property alias needs_vault: vault_panel.needs_vault
    property alias show_primary_action: vault_panel.show_primary_action
    property alias passphrase_input: vault_panel.passphrase_input
    property alias confirm_input: vault_panel.confirm_input

    signal submit(string passphrase)

    width: 1240
    height: 820
    color: "#0C0E14"

    // Column cells: logo row 112, name, tagline, gap 32, vault panel, gap 24, badges, gap 16,
    // version; the group is centred vertically.
    readonly property real column_height: 112 + product_name.implicitHeight
        + tagline_text.implicitHeight + 32 + vault_panel.height + 24 + badge_row.height + 16
        + version_text.implicitHeight
    readonly property real column_top: Math.round((820 - column_height) / 2)

    Image {
        id: logo
        objectName: "gate_logo"
        x: 572; y: gate.column_top
        width: 96; height: 112
        source: "qrc:/qt/qml/Keepwell/gate_logo.png"
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
        Accessible.role: Accessible.Graphic
        Accessible.name: "Keepwell"
    }

    Text {
        id: product_name
        objectName: "gate_name"
        x: 0; width: 1240
        y: logo.y + 112
        horizontalAlignment: Text.AlignHCenter
        text: "Keepwell"
        textFormat: Text.PlainText
        font.pixelSize: 52
        font.weight: 800
        color: "#F0C040"
    }

    Text {
        id: tagline_text
        objectName: "gate_tagline"
        x: 0; width: 1240
        y: product_name.y + product_name.implicitHeight
        horizontalAlignment: Text.AlignHCenter
        text: gate.tagline
        textFormat: Text.PlainText
        font.pixelSize: 16
        font.weight: 500
        color: "#B8A570"
    }

    VaultPanel {
        id: vault_panel
        objectName: "vault_panel"
        x: 410
        y: tagline_text.y + tagline_text.implicitHeight + 32
        onSubmit: (passphrase) => gate.submit(passphrase)
    }

    Row {
        id: badge_row
        objectName: "badge_row"
        x: Math.round((1240 - width) / 2)
        y: vault_panel.y + vault_panel.height + 24
        spacing: 24

        Repeater {
            model: ["🔐 AES-256", "🖥 Runs Locally", "🚫 No Account", "🔑 You Hold the Key"]
            delegate: Text {
                required property string modelData
                text: modelData
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.weight: 700
                color: "#706040"
            }
        }
    }

    Text {
        id: version_text
        objectName: "gate_version"
        x: 0; width: 1240
        y: badge_row.y + badge_row.height + 16
        horizontalAlignment: Text.AlignHCenter
        text: gate.version
        textFormat: Text.PlainText
        font.pixelSize: 11
        color: "#504838"
    }
}
