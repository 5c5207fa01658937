#pragma once
// Handler of the activity page's clear action (one step, no confirmation).

#include "ui/app_shell/app_shell.h"

namespace kw::ui {

// clear_activity: replaces the log with an empty one and refreshes the window; a failure is the
// line "[activity] clear failed: {error}" on standard error and changes nothing.
void on_clear_activity(const AppShell& shell);

}  // namespace kw::ui
