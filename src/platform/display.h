#pragma once
// Which window platform can start. Qt ends the process (abort) when its platform plugin is
// missing or cannot open its display, so the program asks first and passes the platform it
// found to Qt explicitly; a fault is reported when there is none.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace kw::platform {

// The platform entries to try, in order: those of QT_QPA_PLATFORM ("name" or
// "name:options", separated by ";") when it is set and not empty, else "xcb" then "wayland".
std::vector<std::string> window_platform_candidates();

// The first candidate whose plugin is installed and whose display answers: "xcb" needs an X
// server that accepts a connection on DISPLAY, "wayland" a compositor listening on
// WAYLAND_DISPLAY; "offscreen" and "minimal" need only their plugin; any other platform (eglfs,
// linuxfb, ...) must also start in a copy of this process (probe_platform_start). The entry
// is returned as given, options included. Error: "no display is available", followed by ": "
// and why each candidate that was asked for failed (one tried without any display variable set
// adds nothing).
Result<std::string> usable_window_platform();

// True when a platform plugin with this key (compared ignoring case) is installed where Qt
// looks for one: QT_QPA_PLATFORM_PLUGIN_PATH, then the "platforms" folder of each plugin path.
bool platform_plugin_installed(std::string_view name);

// Whether an X display answers: nothing when a connection is made and closed again, else why.
Status probe_x_display(const std::string& display);

// Whether a Wayland compositor listens on `display` (a socket name in XDG_RUNTIME_DIR, or an
// absolute path).
Status probe_wayland_display(const std::string& display);

// Whether the window platform `entry` ("name" or "name:options") starts: a copy of this
// process (fork) opens it and ends at once; Qt ends the copy when it cannot. Nothing when the
// copy ended normally within `limit`, else why, with Qt's first message line when there is one.
Status probe_platform_start(const std::string& entry,
                            std::chrono::milliseconds limit = std::chrono::seconds(20));

}  // namespace kw::platform
