import QtQuick
import QtQuick.Controls

// The scrolling list of sharing rules: one 56-pixel card per row, 8 apart. Only the cards in
// sight exist; a card's action raises `toggle_row` with its row index.
ListView {
    id: list

    property var rows: []
    signal toggle_row(int row)

    clip: true
    spacing: 8
    cacheBuffer: 0
    // No current item: the view would keep it alive out of sight, and a new model makes
    // the first row current again.
    currentIndex: -1
    onCurrentIndexChanged: if (currentIndex !== -1) currentIndex = -1
    boundsBehavior: Flickable.StopAtBounds
    model: rows

    ScrollBar.vertical: KitScrollBar {
        id: vbar
        objectName: "sharing_rules_scroll_bar"
    }

    // The viewport's width, less the scroll bar while it shows.
    readonly property real card_width: width - (vbar.size < 1.0 ? vbar.width : 0)

    delegate: SharingRuleCard {
        required property var modelData
        required property int index
        objectName: "sharing_rule_card_" + index
        width: list.card_width
        row_index: index
        record: modelData
        onToggle: function(row) { list.toggle_row(row) }
    }
}
