#pragma once
// The vault panel: where the vault stands (no vault yet, locked, unlocked), the fields and the
// action that fit, and the last message of a vault operation.

#include <optional>
#include <string>

#include "ui/app_shell/app_shell.h"

namespace kw::ui {

struct RuntimePanelTexts {
  std::string title;
  std::string detail;
  std::string message;
  std::string primary_action_label;
  std::string lock_action_label;
  std::string passphrase_label;
  std::string confirm_passphrase_label;
  bool show_passphrase = false;
  bool needs_vault = false;
  bool show_primary_action = false;
  bool show_lock_action = false;
  bool operator==(const RuntimePanelTexts&) const = default;
};

// The panel for the vault's current state and the runtime controller's panel message (read by
// the caller while it holds the controller). In the unlocked state it reads the owner profile,
// which may create and store the default profile. Never fails.
RuntimePanelTexts runtime_panel_texts(const std::optional<std::string>& panel_message);

// Copies the panel onto the window's eleven panel properties; nothing else.
void apply_vault_state(const AppShell& shell, RuntimePanelTexts texts);

}  // namespace kw::ui
