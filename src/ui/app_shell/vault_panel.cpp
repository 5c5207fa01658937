/*
 * Turns the vault's current state into the panel's texts and flags, then copies them onto the
 * window. runtime_panel_texts reads the state and, for an unlocked vault, the owner profile, and
 * yields a plain RuntimePanelTexts value; apply_vault_state only writes that value through the
 * shell's setters. Keeping the two apart lets the first run while the caller holds the controller
 * and the second run after it has let go.
 */
#include "ui/app_shell/vault_panel.h"

#include "i18n/i18n.h"
#include "vault/profile.h"
#include "vault/session_key.h"

namespace kw::ui {

RuntimePanelTexts runtime_panel_texts(const std::optional<std::string>& panel_message) {
  using i18n::tr;
  RuntimePanelTexts t;
  // An absent message becomes an empty text, so applying these texts replaces any earlier message
  // with nothing.
  t.message = panel_message.value_or(std::string());
  // Fields a state does not set keep their defaults (empty text, false): the locked state, for
  // example, leaves the confirm label empty and the lock action hidden.
  switch (vault::vault_state()) {
    case vault::VaultState::NeedsVault:
      t.title = tr("runtime.needs_vault.title");
      t.detail = tr("runtime.needs_vault.detail");
      t.primary_action_label = tr("runtime.action.create_vault");
      t.passphrase_label = tr("runtime.passphrase.choose");
      t.confirm_passphrase_label = tr("runtime.passphrase.confirm");
      t.show_passphrase = true;
      // Only this state sets needs_vault and a confirm label, which marks create mode.
      t.needs_vault = true;
      t.show_primary_action = true;
      break;
    case vault::VaultState::Locked:
      t.title = tr("runtime.locked.title");
      t.detail = tr("runtime.locked.detail");
      t.primary_action_label = tr("runtime.action.unlock_vault");
      t.passphrase_label = tr("runtime.passphrase.enter");
      t.show_passphrase = true;
      t.show_primary_action = true;
      break;
    case vault::VaultState::Unlocked: {
      t.title = tr("runtime.unlocked.title");
      auto profile = vault::load_profile_or_default();
      // A profile that cannot be loaded gives a detail without the profile's fields instead of
      // failing the whole panel.
      if (profile.ok()) {
        t.detail = i18n::format_tr("runtime.unlocked.detail",
                                   {{"display_name", profile->display_name},
                                    {"device_label", profile->device_label},
                                    {"unlock_count", std::to_string(profile->unlock_count)}});
      } else {
        t.detail = tr("runtime.unlocked.detail_fallback");
      }
      t.lock_action_label = tr("runtime.action.lock_vault");
      t.show_lock_action = true;
      break;
    }
  }
  return t;
}

void apply_vault_state(const AppShell& shell, RuntimePanelTexts texts) {
  // Once the window is gone the texts are dropped and nothing is set.
  if (!shell.alive()) return;
  auto q = [](std::string& s) { return QString::fromStdString(s); };
  shell.set_runtime_title(q(texts.title));
  shell.set_runtime_detail(q(texts.detail));
  shell.set_runtime_message(q(texts.message));
  shell.set_passphrase_label(q(texts.passphrase_label));
  shell.set_confirm_passphrase_label(q(texts.confirm_passphrase_label));
  shell.set_primary_action_label(q(texts.primary_action_label));
  shell.set_lock_action_label(q(texts.lock_action_label));
  shell.set_show_passphrase(texts.show_passphrase);
  shell.set_needs_vault(texts.needs_vault);
  shell.set_show_primary_action(texts.show_primary_action);
  shell.set_show_lock_action(texts.show_lock_action);
}

}  // namespace kw::ui
