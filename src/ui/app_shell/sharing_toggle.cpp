/*
 * Moves the sharing rule at a row index to its next level, then redraws the sharing page through
 * the installed view builder.
 */
#include "ui/app_shell/sharing_toggle.h"

#include <cstdio>

#include "ui/app_shell/store_views.h"
#include "vault/sharing.h"

namespace kw::ui {

void on_toggle_share(const AppShell& shell, std::int32_t index) {
  Status s = vault::toggle_share_rule(index);
  if (!s.ok()) {
    std::fprintf(stderr, "%s\n", s.error().c_str());
    std::fflush(stderr);
    return;
  }
  apply_sharing_view(shell);
}

}  // namespace kw::ui
