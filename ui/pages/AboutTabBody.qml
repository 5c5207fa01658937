import QtQuick
import QtQuick.Controls

// The scrolling body of an about tab: one column of cards 12 apart, ending with a 20 px
// transparent spacer. The column is as wide as the visible area, or as its widest one-line
// element needs (`min_width`), and at least as tall as the visible area; the view scrolls
// where it is larger.
KitScrollView {
    id: view

    property real min_width: 0
    default property alias cards: column.data
    // Height the visible area has beyond what the cards need (0 when they need more).
    readonly property real surplus: Math.max(0, availableHeight - column.natural_height - 12 - 20)
    readonly property real column_width: Math.max(availableWidth, min_width)

    clip: true
    contentWidth: column_width
    contentHeight: content.height
    // The horizontal bar exists only while there is something to its side; invisible, it would
    // still take the clicks along the bottom edge.
    ScrollBar.horizontal.policy: contentWidth > availableWidth ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff

    Item {
        id: content
        objectName: "about_tab_content"
        width: view.column_width
        height: Math.max(view.availableHeight, column.height + 12 + 20)

        Column {
            id: column
            objectName: "about_tab_column"
            // The cards' own heights, without the surplus a card may be given.
            readonly property real natural_height: {
                let sum = 0
                let shown = 0
                for (let i = 0; i < children.length; ++i) {
                    const c = children[i]
                    if (!c.visible) continue
                    // A card counts with its own height (never the surplus it is given); other
                    // items as the positioner places them, the empty ones not at all.
                    if (c.natural_height !== undefined) {
                        sum += c.natural_height
                    } else if (c.width > 0 && c.height > 0) {
                        sum += c.height
                    } else {
                        continue
                    }
                    ++shown
                }
                return sum + Math.max(0, shown - 1) * spacing
            }
            width: content.width
            spacing: 12
        }

        Rectangle {
            objectName: "about_tab_spacer"
            y: column.height + 12
            width: content.width
            height: 20
            color: "transparent"
        }
    }
}
