#pragma once
// The full refresh of the window (texts, counters and every list) that handlers ask for after
// they change data. The screen controller installs the real refresh; until then, and in tests
// that do not need it, the hook does nothing.

#include <functional>

#include "ui/app_shell/app_shell.h"

namespace kw::ui {

using RefreshHook = std::function<void(const AppShell&)>;

// Installs the hook, returning the previous one.
RefreshHook set_refresh_hook(RefreshHook hook);
// Runs the installed hook (nothing when the window is gone).
void refresh_shell(const AppShell& shell);

}  // namespace kw::ui
