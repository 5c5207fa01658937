#pragma once
// The Qt application object of the process, created on demand. Qt aborts when it is started with
// no display, so the object is only made when one is available.

#include <QApplication>

namespace kw::app {

// True when a window platform can be started: QT_QPA_PLATFORM names one that needs no display
// server (offscreen, minimal, ...), or the display server it needs (DISPLAY for xcb,
// WAYLAND_DISPLAY for wayland) is set; with no QT_QPA_PLATFORM, DISPLAY or WAYLAND_DISPLAY.
bool display_available();

// The process's QApplication: the existing one, else a new one (made with the program's name as
// its only argument, so no command-line option reaches Qt). nullptr when there is no display.
QApplication* gui_application();

// Destroys the QApplication made by gui_application() (at the end of a normal run).
void release_gui_application();

}  // namespace kw::app
