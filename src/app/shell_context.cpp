/*
 * Fills a ShellContext from the program's version, the data folder and the two values the caller
 * passes in; the lane list and the label keys are constants.
 */
#include "app/shell_context.h"

#include "app/version.h"
#include "platform/paths.h"

namespace kw::app {

std::vector<WorkspaceLane> workspace_lanes() {
  std::vector<WorkspaceLane> lanes;
  // The lanes keep this order, and operator== compares them in order. For example, "privacy" gives
  // "workspace.privacy.title" and "workspace.privacy.summary".
  for (const char* id : {"dashboard", "record", "evidence", "privacy", "connections"}) {
    const std::string base = std::string("workspace.") + id;
    lanes.push_back({id, base + ".title", base + ".summary"});
  }
  return lanes;
}

ShellContext make_shell_context(std::optional<std::string> last_recovered_at,
                                bool recovered_last_start) {
  ShellContext c;
  c.app_version = std::string(APP_VERSION);
  // The data folder is read when this runs, not when the program was built.
  c.data_dir_text = platform::data_dir().string();
  c.workspace_lanes = workspace_lanes();
  c.last_recovered_at = std::move(last_recovered_at);
  c.privacy_label_keys = {"privacy.lock_label", "privacy.grant_label", "privacy.audit_label"};
  c.workflow_stage_keys = {"workflow.stage.capture", "workflow.stage.share"};
  c.recovered_last_start = recovered_last_start;
  return c;
}

}  // namespace kw::app
