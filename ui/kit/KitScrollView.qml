import QtQuick
import QtQuick.Controls

// The window's scroll view: the toolkit's own, whose vertical bar follows the rule of
// KitScrollBar: drawn all the while the content is taller than the view, off (taking no click
// along the right edge) when it is not, with a handle long enough to see that lights up while
// held. (The style's own bar is kept and only these are bound: a bar of our own in its place
// would leave the style's beside it.)
ScrollView {
    id: view

    ScrollBar.vertical.policy: view.ScrollBar.vertical.size < 1.0 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    ScrollBar.vertical.minimumSize: view.ScrollBar.vertical.height > 24 ? 24 / view.ScrollBar.vertical.height : 1.0
    ScrollBar.vertical.palette.dark: "#E8EDF3"
}
