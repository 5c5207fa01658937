/*
 * Clears the vault's activity log and refreshes the shell; on failure it reports to standard
 * error, flushes, and skips the refresh.
 */
#include "ui/app_shell/activity_clear.h"

#include <cstdio>

#include "ui/app_shell/refresh.h"
#include "vault/activity_log.h"

namespace kw::ui {

void on_clear_activity(const AppShell& shell) {
  Status s = vault::clear_activity_log();
  if (!s.ok()) {
    std::fprintf(stderr, "[activity] clear failed: %s\n", s.error().c_str());
    std::fflush(stderr);
    return;
  }
  refresh_shell(shell);
}

}  // namespace kw::ui
