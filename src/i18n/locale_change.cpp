#include "i18n/locale_change.h"

#include <optional>
#include <utility>
#include <string>

#include "decision/fault.h"
#include "i18n/i18n.h"
#include "ui/app_shell/controller.h"
#include "ui/app_shell/guided_tour.h"
#include "ui/app_shell/inbox_screen.h"
#include "ui/app_shell/vault_panel.h"
#include "vault/session_key.h"

namespace kw::i18n {

void on_change_locale(const ui::AppShell& shell, const app::ShellContext& context,
                      const app::RuntimeControllerRef& controller, const QString& chosen) {
  const std::string code = normalize_locale(chosen.toStdString());
  // The file is written before any text is set again, so every look-up below sees it.
  const Status saved = write_runtime_settings(code);

  if (!shell.alive()) return;

  if (!saved.ok()) {
    if (vault::is_unlocked()) ui::refresh_shell_full(shell);
    (void)decision::report_fault(decision::make_fault("KW_LOCALE_SAVE_WARNING", saved.error()));
    shell.set_language_status(
        QString::fromStdString(format_tr("ui.language.save_error", {{"error", saved.error()}})));
    return;
  }

  ui::apply_shell_texts(shell, context);

  ui::RuntimePanelTexts panel;
  {
    auto guard = controller->lock();
    if (!guard.ok()) {
      decision::handle_fatal_fault(decision::make_fault(
          "KW_RUNTIME_MUTEX_POISONED",
          "Runtime controller poisoned during locale change: " + guard.error()));
    }
    panel = ui::runtime_panel_texts(guard->panel_message());
  }
  // The window is touched only after the lock is released.
  ui::apply_vault_state(shell, std::move(panel));

  // The data reset emptied every list: a running tour shows its step and sample again, and the
  // compose form offers the items of the source still chosen.
  ui::show_tour_again(shell, context);
  ui::on_compose_source_selected(shell, shell.get_compose_source());
}

}  // namespace kw::i18n
