#pragma once
// The handler of the window's change_locale callback: stores the chosen language and sets the
// window's texts and vault panel again in it. Log target keepwell::i18n.

#include <QString>

#include "app/runtime_controller.h"
#include "app/shell_context.h"
#include "ui/app_shell/app_shell.h"

namespace kw::i18n {

// Stores the language (normalized) in runtime_settings.json. On success every keyed text and
// the vault panel follow the new language; list rows follow at the next refresh, except that a
// running tour shows its current step and sample again and the compose form's list is built
// again for its chosen source. When storing fails the texts stay, KW_LOCALE_SAVE_WARNING is
// reported, the language status shows the cause and, while the vault is unlocked, the lists are
// rebuilt. A poisoned runtime controller ends the run through the fatal-fault path.
void on_change_locale(const ui::AppShell& shell, const app::ShellContext& context,
                      const app::RuntimeControllerRef& controller, const QString& chosen);

}  // namespace kw::i18n
