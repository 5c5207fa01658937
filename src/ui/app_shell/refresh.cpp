/*
 * Holds one process-wide refresh hook, which set_refresh_hook swaps and refresh_shell calls.
 */
#include "ui/app_shell/refresh.h"

#include <utility>

namespace kw::ui {
namespace {
RefreshHook& hook_slot() {
  static RefreshHook hook;
  return hook;
}
}  // namespace

RefreshHook set_refresh_hook(RefreshHook hook) {
  RefreshHook old = std::move(hook_slot());
  hook_slot() = std::move(hook);
  return old;
}

void refresh_shell(const AppShell& shell) {
  if (!shell.alive()) return;
  // An empty hook is skipped rather than called.
  if (hook_slot()) hook_slot()(shell);
}

}  // namespace kw::ui
