#pragma once
// Handlers of the vault panel's callbacks (submit_passphrase, lock_vault) and of the "Remove
// Me" page's destroy_vault. They run on the main thread, do the vault work and push the new
// vault state to the window.

#include <functional>
#include <optional>
#include <string>

#include <QString>

#include "app/runtime_controller.h"
#include "ui/app_shell/app_shell.h"

namespace kw::ui {

// What these handlers need of the screen controller, which installs it: the vault panel's
// texts for the current vault state and a panel message, computed while the RuntimeController
// is held and applied to the window once it is released, and the trust line.
//
// The panel builder returns the step that applies the computed texts. Without a builder the
// panel shows only the message (runtime_message). Without a trust line builder trust_line is
// left as it is.
using PanelApply = std::function<void(const AppShell&)>;
using VaultPanelBuilder = std::function<PanelApply(const std::optional<std::string>& message)>;
using TrustLineBuilder = std::function<QString()>;

// Each returns the builder it replaces.
VaultPanelBuilder set_vault_panel_builder(VaultPanelBuilder builder);
TrustLineBuilder set_trust_line_builder(TrustLineBuilder builder);

// submit_passphrase: creates the vault (while none exists) or unlocks it. In create mode the
// passphrase must equal confirm_input as typed; both are trimmed of white space and an empty
// passphrase is refused. Failures show on the vault panel; the input fields are emptied
// afterwards (not after a mismatch). A poisoned controller ends the run through the fault path.
void on_submit_passphrase(const app::RuntimeControllerRef& controller, const AppShell& shell,
                          const QString& passphrase);
// lock_vault: locks an unlocked vault and shows the locked panel; the lists stay as they are.
void on_lock_vault(const app::RuntimeControllerRef& controller, const AppShell& shell);
// destroy_vault: removes the data folder and locks; the outcome is logged (target
// keepwell::ui::app_shell::remove_me_screen). Once the vault is gone the window is shown as a
// start shows it (`show_start`, after the lists and counters are rebuilt without a vault): the
// gate in create mode. A destroy that failed with the vault still there stays on the page,
// rebuilt, with destroy_status set to the error ("Destroy failed: ..."); it is emptied otherwise.
using StartStateShower = std::function<void(const AppShell&)>;
void on_destroy_vault(const AppShell& shell, const StartStateShower& show_start);

}  // namespace kw::ui
