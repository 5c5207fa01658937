#pragma once
// The fixed values that the callback handlers needing them receive a copy of. Built once before
// the window exists; never changes.

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace kw::app {

struct WorkspaceLane {
  std::string id;
  std::string title_key;
  std::string summary_key;
  bool operator==(const WorkspaceLane&) const = default;
};

struct ShellContext {
  std::string app_version;
  std::string data_dir_text;  // the data folder as a display path
  std::vector<WorkspaceLane> workspace_lanes;
  std::optional<std::string> last_recovered_at;  // recovered_at_utc of the newest resume note
  std::array<std::string, 3> privacy_label_keys;
  std::array<std::string, 2> workflow_stage_keys;
  bool recovered_last_start = false;  // from latest_startup.json, false when unreadable
  bool operator==(const ShellContext&) const = default;
};

// The five lanes: dashboard, record, evidence, privacy, connections, each with the keys
// "workspace.<id>.title" and "workspace.<id>.summary".
std::vector<WorkspaceLane> workspace_lanes();

// A context with the program's version, the current data folder, the lanes and the label keys,
// and the two values read back from the diagnostics files.
ShellContext make_shell_context(std::optional<std::string> last_recovered_at,
                                bool recovered_last_start);

}  // namespace kw::app
