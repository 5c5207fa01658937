import QtQuick
import QtQuick.Controls

// The vertical bar of every scrolling list and view of the window. While the content is taller
// than the view the bar is drawn all the while, not only while hovered or scrolled: it is the
// cue that there is more below. With nothing to scroll it is off and hidden, so it takes no
// click along the view's right edge (the last pixels of every row).
ScrollBar {
    // `size` is the visible share of the content: 1 when all of it fits.
    policy: size < 1.0 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    // A long list in a short view still gets a handle long enough to see and to take.
    minimumSize: height > 24 ? 24 / height : 1.0
    // The style draws a held handle in its dark shade, which all but vanishes on the window's
    // dark backgrounds: held, it lights up instead.
    palette.dark: "#E8EDF3"
}
