import QtQuick
import QtQuick.Controls

// The window's scroll view: the toolkit's own, whose vertical bar follows the rule of
// KitScrollBar. A bar with nothing to scroll is off, so it takes no click along the right edge;
// a needed one shows while hovered or scrolled. (The style's own bar is kept and only its policy
// is bound: a bar of our own in its place would leave the style's beside it.)
ScrollView {
    id: view

    ScrollBar.vertical.policy: view.ScrollBar.vertical.size < 1.0 ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
}
