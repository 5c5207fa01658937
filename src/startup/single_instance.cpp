/*
 * Decides whether another running copy of this executable should take over this launch. It matches
 * executable names in the process table and raises the first match that shows a window. Any
 * exception during the check means no hand-over.
 */
#include "startup/single_instance.h"

#include <string>

#include "common/log.h"
#include "common/strict_json.h"
#include "common/text.h"
#include "platform/process.h"
#include "platform/single_instance.h"

namespace kw::startup {
namespace {

// A replaced executable's link reads "name (deleted)"; the process table drops the suffix
// for other processes, so it is dropped here too.
std::filesystem::path without_deleted_suffix(std::filesystem::path p) {
  static constexpr std::string_view kDeleted = " (deleted)";
  std::string s = p.string();
  // Stripping needs text before the suffix, so a name that is exactly " (deleted)" stays as it is.
  if (s.size() > kDeleted.size() && s.ends_with(kDeleted)) {
    s.resize(s.size() - kDeleted.size());
    return s;
  }
  return p;
}

}  // namespace

Result<std::filesystem::path> current_executable() {
  auto path = platform::executable_path();
  if (!path.ok()) return err("Current executable lookup failed: " + path.error());
  return without_deleted_suffix(std::move(path).value());
}

bool check_single_instance(const std::filesystem::path& own_exe, platform::ProcessTable& processes,
                           platform::WindowLink& windows, int own_pid) {
  try {
    const std::string file = own_exe.filename().string();
    // A path with no usable file name can match nothing, so the check gives up at once.
    if (file.empty() || file == "." || file == ".." || !is_valid_utf8(file)) return false;
    const std::string own_name = ascii_lower(file);
    for (const platform::ProcessInfo& entry : processes.list()) {
      if (entry.pid == own_pid) continue;
      if (ascii_lower(entry.exe_name) != own_name) continue;
      // A same-named process with no visible window is passed over and the search goes on.
      if (!windows.has_visible_window(entry.pid)) continue;
      // Whether the window actually came forward does not change the outcome.
      (void)windows.bring_to_front(entry.pid);
      return true;
    }
    return false;
  } catch (...) {
    return false;
  }
}

bool check_single_instance(const std::filesystem::path& own_exe) {
  return check_single_instance(own_exe, platform::system_process_table(), platform::window_link(),
                               platform::current_pid());
}

bool hand_over_to_running_copy(const std::filesystem::path& own_exe) {
  if (!check_single_instance(own_exe)) return false;
  log::info("keepwell", kDuplicateLaunchMessage);
  return true;
}

platform::WindowRaiseServer* serve_window_raise(QWindow* window) {
  if (window == nullptr) return nullptr;
  (void)platform::remove_stale_raise_sockets();
  return new platform::WindowRaiseServer(window);
}

}  // namespace kw::startup
