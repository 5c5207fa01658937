#pragma once
// The Qt application object of the process, created on demand. Qt aborts when its window
// platform cannot start, so the object is only made once a platform has been found that can
// (platform/display.h), and Qt is told to use that one.

#include <QApplication>

#include "common/result.h"

namespace kw::app {

// The process's QApplication: the existing one, else a new one on the window platform that
// was found usable (made with the program's name and that platform as its only arguments, so
// no command-line option of the user reaches Qt). Error: why none can be made ("no display is
// available..."); the platform is looked for once per process.
Result<QApplication*> open_gui_application();

// open_gui_application(), or nullptr when none can be made.
QApplication* gui_application();

// Destroys the QApplication made by gui_application() (at the end of a normal run).
void release_gui_application();

}  // namespace kw::app
