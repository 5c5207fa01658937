#pragma once
// Handler of the sharing page's row action.

#include <cstdint>

#include "ui/app_shell/app_shell.h"

namespace kw::ui {

// toggle_share: moves the rule of row `index` to its next level (the file work happens even
// without the window), then sets sharing_rules and the three counters anew. A failure is one
// line on standard error and changes nothing.
void on_toggle_share(const AppShell& shell, std::int32_t index);

}  // namespace kw::ui
