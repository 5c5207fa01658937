/*
 * Runs the vault panel's submit, lock and destroy actions and then updates the window. Submit and
 * lock hold the runtime controller's lock while they change the vault and record the panel
 * message, and they build a PanelApply there. Once the lock is released, they apply it and the
 * other properties, but only if the window still exists. Without an installed panel builder the
 * panel shows the message text alone, and without a trust-line builder the trust line is left as
 * it is. The passphrase is held in SecretText copies that are cleansed when they go out of scope.
 */
#include "ui/app_shell/vault_handlers.h"

#include <openssl/crypto.h>

#include <QByteArray>
#include <string>
#include <utility>
#include <vector>

#include "common/log.h"
#include "common/text.h"
#include "decision/fault.h"
#include "i18n/i18n.h"
#include "ui/app_shell/refresh.h"
#include "ui/app_shell/remove_me_screen.h"
#include "vault/data_files.h"
#include "vault/identity.h"
#include "vault/session_key.h"

namespace kw::ui {
namespace {

VaultPanelBuilder& panel_builder() {
  static VaultPanelBuilder builder;
  return builder;
}

TrustLineBuilder& trust_line_builder() {
  static TrustLineBuilder builder;
  return builder;
}

QString qtr(std::string_view key) { return QString::fromStdString(i18n::tr(key)); }

// Computed while the RuntimeController is held; touches no window property.
PanelApply compute_panel(const std::optional<std::string>& message) {
  // The text is copied into the returned callable so that it outlives the lock; with no message
  // the panel gets an empty text.
  if (panel_builder()) return panel_builder()(message);
  QString text = QString::fromStdString(message.value_or(std::string()));
  return [text](const AppShell& shell) { shell.set_runtime_message(text); };
}

void apply_trust_line(const AppShell& shell) {
  if (trust_line_builder()) shell.set_trust_line(trust_line_builder()());
}

// A copy of the passphrase that is overwritten before its memory is given back.
class SecretText {
 public:
  explicit SecretText(std::string text) : text_(std::move(text)) {}
  // Copying is deleted so that this class never makes an uncleansed copy of the passphrase.
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;
  // Cleansing the whole capacity also clears bytes beyond the current size.
  ~SecretText() { OPENSSL_cleanse(text_.data(), text_.capacity()); }
  const std::string& get() const { return text_; }

 private:
  std::string text_;
};

std::string utf8_of(const QString& text) {
  QByteArray bytes = text.toUtf8();
  std::string out(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  // The temporary UTF-8 bytes are cleansed before the QByteArray frees them. The returned string
  // is the caller's to cleanse, which run_vault_action does by wrapping it in a SecretText.
  OPENSSL_cleanse(bytes.data(), static_cast<std::size_t>(bytes.size()));
  return out;
}

// The vault action of a submit; the failure text for the panel, or nothing.
std::optional<std::string> run_vault_action(const QString& passphrase) {
  SecretText submitted(utf8_of(passphrase));
  // This holds a second cleansed copy. Because of the trim, "  pw  " and "pw" create or open the
  // same vault.
  SecretText trimmed(std::string(trim_white_space(submitted.get())));
  // A passphrase made only of white space is refused before any vault work.
  if (trimmed.get().empty()) return i18n::tr("runtime.passphrase.required");
  Status s;
  switch (vault::vault_state()) {
    case vault::VaultState::NeedsVault: {
      // Creation refuses while another vault's files are there; the gate names them and says
      // what to do, in the owner's language.
      std::vector<std::string> in_the_way;
      s = vault::create_vault(trimmed.get(), &in_the_way);
      // Files are named only when creation failed and reported some; any other failure falls
      // through to its own error text.
      if (!s.ok() && !in_the_way.empty()) {
        const vault::OtherVaultFilesText named = vault::other_vault_files_text(in_the_way);
        return i18n::format_tr("runtime.create.leftover_files", {{"folder", named.folder},
                                                                 {"files", named.files},
                                                                 {"count", named.count}});
      }
      break;
    }
    case vault::VaultState::Locked: s = vault::unlock_vault(trimmed.get()); break;
    // Already unlocked: nothing is done to the vault.
    case vault::VaultState::Unlocked: break;
  }
  if (!s.ok()) return s.error();
  return std::nullopt;
}

}  // namespace

VaultPanelBuilder set_vault_panel_builder(VaultPanelBuilder builder) {
  return std::exchange(panel_builder(), std::move(builder));
}

TrustLineBuilder set_trust_line_builder(TrustLineBuilder builder) {
  return std::exchange(trust_line_builder(), std::move(builder));
}

void on_submit_passphrase(const app::RuntimeControllerRef& controller, const AppShell& shell,
                          const QString& passphrase) {
  // In create mode the confirmation is compared as typed, before any trimming.
  if (shell.alive() && shell.get_needs_vault() && passphrase != shell.get_confirm_input()) {
    shell.set_runtime_message(qtr("runtime.passphrase.mismatch"));
    return;
  }

  PanelApply apply_panel;
  {
    auto guard = controller->lock();
    // A lock that cannot be taken is handed to the fatal fault handler.
    if (!guard.ok()) {
      decision::handle_fatal_fault(decision::make_fault(
          "KW_RUNTIME_PRIMARY_POISONED", "Runtime poisoned during vault action: " + guard.error()));
    }
    std::optional<std::string>& message = guard->panel_message();
    // The old message is cleared first, so a success does not leave the previous failure on the
    // panel.
    message.reset();
    message = run_vault_action(passphrase);
    apply_panel = compute_panel(message);
  }

  // The vault work above is done even when the window is gone; only the window updates are
  // skipped.
  if (!shell.alive()) return;
  shell.set_passphrase_input(QString());
  shell.set_confirm_input(QString());
  apply_panel(shell);
  // The unlocked state is read anew rather than inferred from the message, so the window shows
  // what the vault reports.
  const bool unlocked = vault::is_unlocked();
  shell.set_vault_unlocked(unlocked);
  apply_trust_line(shell);
  if (unlocked) {
    refresh_shell(shell);
  } else {
    // When the vault is still locked, the memory lists and the activity are emptied, so no earlier
    // rows stay on screen.
    shell.set_recent_memories({});
    shell.set_memory_rows({});
    shell.set_activity_rows({});
  }
}

void on_lock_vault(const app::RuntimeControllerRef& controller, const AppShell& shell) {
  PanelApply apply_panel;
  {
    auto guard = controller->lock();
    if (!guard.ok()) {
      decision::handle_fatal_fault(decision::make_fault(
          "KW_RUNTIME_SECONDARY_POISONED", "Runtime poisoned during lock action: " + guard.error()));
    }
    std::optional<std::string>& message = guard->panel_message();
    message.reset();
    // Locking only happens when the vault is unlocked, yet the panel, inputs and trust line are
    // updated in every state.
    if (vault::vault_state() == vault::VaultState::Unlocked) vault::lock_vault();
    apply_panel = compute_panel(message);
  }

  if (!shell.alive()) return;
  apply_panel(shell);
  shell.set_vault_unlocked(vault::is_unlocked());
  shell.set_passphrase_input(QString());
  shell.set_confirm_input(QString());
  apply_trust_line(shell);
}

void on_destroy_vault(const AppShell& shell, const StartStateShower& show_start) {
  const Status s = vault::destroy_all();
  if (s.ok()) {
    log::info(kRemoveMeLogTarget, "Vault destroyed");
  } else {
    log::warn(kRemoveMeLogTarget, "destroy_all failed: " + s.error());
  }
  if (!shell.alive()) return;
  refresh_shell(shell);
  // This is read after the destroy and the refresh. The start screen is shown only when no vault
  // remains and a shower was given.
  const bool gone = !vault::vault_exists();
  // A failure with the vault still there shows on the page: whatever remains is still there.
  shell.set("destroy_status",
            gone || s.ok() ? QString() : QString::fromStdString(s.error()));
  // For example, a destroy that reports failure yet removed the vault clears the status and still
  // goes to the start screen.
  if (gone && show_start) show_start(shell);
}

}  // namespace kw::ui
