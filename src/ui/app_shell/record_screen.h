#pragma once
// Handlers of the story page's Reflect and Update buttons and of its artifact cards. Each writes
// one line to standard output and changes nothing else; none writes once the window is gone.

#include <cstdint>

#include "ui/app_shell/app_shell.h"

namespace kw::ui {

// `reflect`: "[record] reflect triggered".
void on_reflect(const AppShell& shell);
// `update_intent`: "[record] update intent triggered".
void on_update_intent(const AppShell& shell);
// `open_artifact`: "[record] open artifact at index <index>"; the index is not checked.
void on_open_artifact(const AppShell& shell, std::int32_t index);

}  // namespace kw::ui
