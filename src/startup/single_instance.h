#pragma once
// Handing a second launch over to the copy of the program that is already running.

#include <filesystem>
#include <string_view>

#include "common/result.h"

class QWindow;

namespace kw::platform {
class ProcessTable;
class WindowLink;
class WindowRaiseServer;
}  // namespace kw::platform

namespace kw::startup {

// The line logged (target "keepwell") when a launch handed over and ends.
inline constexpr std::string_view kDuplicateLaunchMessage =
    "Existing Keepwell instance recovered; exiting duplicate launch";

// The full path of the running executable. Error: "Current executable lookup failed: {error}"
// (the caller turns it into KW_CURRENT_EXE_FAILED).
Result<std::filesystem::path> current_executable();

// True when another process of the same executable name (compared ignoring ASCII case, this
// process skipped) shows a window: the first such process in table order has its window
// restored or shown and brought to the front, and this launch must end. False otherwise,
// including every failure of the check itself.
bool check_single_instance(const std::filesystem::path& own_exe);
bool check_single_instance(const std::filesystem::path& own_exe, platform::ProcessTable& processes,
                           platform::WindowLink& windows, int own_pid);

// check_single_instance, and on a hand-over the INFO line kDuplicateLaunchMessage.
bool hand_over_to_running_copy(const std::filesystem::path& own_exe);

// Starts serving this process's raise socket for `window`: from then on, while the window is
// shown, a later launch finds it and brings it forward. The server is a child of the window.
// The raise sockets that copies which were killed left behind are removed first.
platform::WindowRaiseServer* serve_window_raise(QWindow* window);

}  // namespace kw::startup
