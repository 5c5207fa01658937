import QtQuick

// Story page (page id "record").
// Stand-in until the page's own screen replaces this file: it declares the page's
// whole interface and shows its title. The window's slot links the properties one
// way (both ways: none)
// and answers or forwards the callbacks.
Item {
    id: page

    property string page_title
    property string page_body
    property string owner_initials
    property string owner_display_name
    property string record_summary
    property string record_readiness_prefix: "Readiness:"
    property string record_readiness
    property string record_signals_title: "Signals (MVR)"
    property string record_signals_empty: "No signals recorded yet."
    property var record_signals: []
    property string record_artifacts_title: "Evidence (Artifacts)"
    property string record_artifacts_empty: "No artifacts yet. Memories stored in the vault appear here."
    property var record_artifacts: []
    property string record_verified_label: "Verified"
    property string record_unverified_label: "Unverified"
    property string record_direction_title: "Current Direction"
    property string record_intents_empty: "No direction set yet."
    property var record_intents: []
    property string record_reflect_label: "Reflect"
    property string record_update_label: "Update"
    property real available_height
    property real content_width

    signal reflect()
    signal update_intent()
    signal open_artifact(int index)

    width: content_width
    height: available_height

    Text {
        objectName: "page_title_text"
        x: 0; y: 18; width: page.width
        text: page.page_title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 28
        font.weight: 800
        color: "#F0C040"
    }
}
