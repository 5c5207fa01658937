import QtQuick
import QtQuick.Controls

// The vertical bar of every scrolling list and view of the window. It exists for the mouse only
// while the content is taller than the view: an unneeded bar, though drawn fully transparent,
// would still take the clicks along the view's right edge (the last pixels of every row). While
// it is needed it follows `shown_policy`: shown while hovered or scrolled (the default), or always.
ScrollBar {
    property int shown_policy: ScrollBar.AsNeeded

    // `size` is the visible share of the content: 1 when all of it fits.
    policy: size < 1.0 ? shown_policy : ScrollBar.AlwaysOff
}
