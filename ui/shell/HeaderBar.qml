import QtQuick

// The header of the main column (1240 x 62): gold accent strip, small logo, product name,
// tagline and the six navigation pills, which sit against the right padding whatever the
// length of their labels. A pill click is reported through `navigate_clicked`; the window sets
// the active page and then raises its own callback.
Rectangle {
    id: header

    property string tagline
    property string active_page
    property string nav_home
    property string nav_memories
    property string nav_activity
    property string nav_record
    property string nav_inbox
    property string nav_sharing

    signal navigate_clicked(string page_id)

    width: 1240
    height: 62
    color: "#10141C"
    border.width: 0

    // Accent strip along the top edge, below the other children.
    Rectangle {
        objectName: "header_accent"
        x: 0; y: 0; width: 1240; height: 3
        color: "#C9A84C"
    }

    Image {
        objectName: "header_logo"
        x: 18; y: 10; width: 36; height: 42
        source: "qrc:/qt/qml/Keepwell/header_logo.png"
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
        Accessible.role: Accessible.Graphic
        Accessible.name: "Keepwell"
    }

    Text {
        id: product_name
        objectName: "header_name"
        x: 64; y: 10; height: 52
        verticalAlignment: Text.AlignVCenter
        text: "Keepwell"
        textFormat: Text.PlainText
        font.pixelSize: 26
        font.weight: 800
        color: "#F0C040"
    }

    // Name and tagline share the 540 pixels left of the pills; a longer tagline is shortened
    // so that the pills keep their places.
    Text {
        objectName: "header_tagline"
        x: product_name.x + product_name.width + 10
        y: 10; height: 52
        width: Math.max(0, Math.min(implicitWidth, 540 - product_name.width))
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        text: header.tagline
        textFormat: Text.PlainText
        font.pixelSize: 13
        font.weight: 500
        color: "#B8A570"
    }

    Repeater {
        model: [
            { page: "home", prefix: "🏠  ", x: 634, w: 98 },
            { page: "memories", prefix: "📦  ", x: 742, w: 98 },
            { page: "activity", prefix: "📃  ", x: 850, w: 90 },
            { page: "record", prefix: "👤  ", x: 950, w: 84 },
            { page: "inbox", prefix: "📥  ", x: 1044, w: 76 },
            { page: "sharing", prefix: "💬  ", x: 1130, w: 92 }
        ]
        delegate: HeaderPill {
            required property var modelData
            objectName: "nav_pill_" + modelData.page
            x: modelData.x
            y: 10
            width: modelData.w
            page_id: modelData.page
            active_page: header.active_page
            label: modelData.prefix + header.label_for(modelData.page)
            onActivated: (id) => header.navigate_clicked(id)
        }
    }

    function label_for(page) {
        switch (page) {
        case "home": return nav_home
        case "memories": return nav_memories
        case "activity": return nav_activity
        case "record": return nav_record
        case "inbox": return nav_inbox
        case "sharing": return nav_sharing
        }
        return ""
    }
}
