// The vault panel in its three states, its fallback detail, and what applying it writes.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/files.h"
#include "i18n/i18n.h"
#include "support/qml_harness.h"
#include "ui/app_shell/vault_panel.h"
#include "vault/profile.h"
#include "vault/stores_fixture.h"

namespace kw::ui {
namespace {

// Builds on StoreFixture and then resets the translation table, so no table loaded by an earlier
// test is still in effect and the panel texts come back as their keys.
class VaultPanelTest : public test::StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    i18n::reset_i18n_table_for_test();
  }
};

// Removing vault.json and then locking gives the needs-vault state. Creation is offered with both
// passphrase labels and needs_vault set, and a nullopt message becomes an empty message. Because
// want leaves the lock fields default, the equality also checks that the lock action stays hidden
// and unlabelled.
TEST_F(VaultPanelTest, NeedsVaultOffersCreation) {
  std::filesystem::remove(data() / "vault.json");
  lock();
  RuntimePanelTexts want;
  want.title = "runtime.needs_vault.title";
  want.detail = "runtime.needs_vault.detail";
  want.message = "";
  want.primary_action_label = "runtime.action.create_vault";
  want.passphrase_label = "runtime.passphrase.choose";
  want.confirm_passphrase_label = "runtime.passphrase.confirm";
  want.show_passphrase = want.needs_vault = want.show_primary_action = true;
  EXPECT_EQ(runtime_panel_texts(std::nullopt), want);
}

// The locked state passes the given message through unchanged. There is no confirm label and
// needs_vault is false, since want leaves both at their defaults.
TEST_F(VaultPanelTest, LockedOffersUnlockAndCarriesTheMessage) {
  lock();
  RuntimePanelTexts want;
  want.title = "runtime.locked.title";
  want.detail = "runtime.locked.detail";
  want.message = "Wrong passphrase";
  want.primary_action_label = "runtime.action.unlock_vault";
  want.passphrase_label = "runtime.passphrase.enter";
  want.show_passphrase = want.show_primary_action = true;
  EXPECT_EQ(runtime_panel_texts(std::string("Wrong passphrase")), want);
}

// After a profile with a name, device label and unlock count is saved, the unlocked state offers
// only the lock action. The passphrase and primary labels are cleared, and all three locked-state
// flags are false.
TEST_F(VaultPanelTest, UnlockedNamesTheOwnerOrFallsBack) {
  vault::OwnerProfile p = vault::default_profile();
  p.display_name = "Ada";
  p.device_label = "desk";
  p.unlock_count = 7;
  ASSERT_TRUE(vault::save_profile(p).ok());

  RuntimePanelTexts t = runtime_panel_texts(std::nullopt);
  EXPECT_EQ(t.title, "runtime.unlocked.title");
  // Keys show as themselves without a table; a real table fills the placeholders, which the
  // window text tests check.
  EXPECT_EQ(t.detail, "runtime.unlocked.detail");
  EXPECT_EQ(t.lock_action_label, "runtime.action.lock_vault");
  EXPECT_EQ(t.primary_action_label, "");
  EXPECT_EQ(t.passphrase_label, "");
  EXPECT_EQ(t.confirm_passphrase_label, "");
  EXPECT_TRUE(t.show_lock_action);
  EXPECT_FALSE(t.show_passphrase || t.needs_vault || t.show_primary_action);

  // A profile that cannot be read is set aside for a fresh one; when even that cannot be saved
  // (the vault record is damaged too) the detail falls back.
  ASSERT_TRUE(write_file_atomic(data() / "profile.enc", "not an envelope").ok());
  ASSERT_TRUE(write_file_atomic(data() / "vault.json", "not a record").ok());
  // Only the detail is checked here: once both files are damaged it switches to its fallback key.
  EXPECT_EQ(runtime_panel_texts(std::nullopt).detail, "runtime.unlocked.detail_fallback");
}

// The QML harness loads AppShell and sets vault_unlocked and trust_line before applying. Both are
// read again at the end to show that apply_vault_state leaves every property outside the panel
// untouched.
TEST_F(VaultPanelTest, ApplyWritesTheElevenPanelPropertiesOnly) {
  test::FailOnWindowNameError names;
  test::QmlHarness h("AppShell");
  ASSERT_TRUE(h.loaded()) << h.errors().toStdString();
  h.set("vault_unlocked", true);
  h.set("trust_line", "kept");
  // The assertions below show the aggregate order: title, detail, message, primary label, lock
  // label, passphrase label, confirm label, then show_passphrase, needs_vault, show_primary_action
  // and show_lock_action.
  RuntimePanelTexts t{"T", "D", "M", "P", "L", "PL", "CL", true, true, false, true};
  apply_vault_state(h.shell(), t);
  EXPECT_EQ(h.get("runtime_title").toString(), "T");
  EXPECT_EQ(h.get("runtime_detail").toString(), "D");
  EXPECT_EQ(h.get("runtime_message").toString(), "M");
  EXPECT_EQ(h.get("primary_action_label").toString(), "P");
  EXPECT_EQ(h.get("lock_action_label").toString(), "L");
  EXPECT_EQ(h.get("passphrase_label").toString(), "PL");
  EXPECT_EQ(h.get("confirm_passphrase_label").toString(), "CL");
  EXPECT_TRUE(h.get("show_passphrase").toBool());
  EXPECT_TRUE(h.get("needs_vault").toBool());
  EXPECT_FALSE(h.get("show_primary_action").toBool());
  EXPECT_TRUE(h.get("show_lock_action").toBool());
  EXPECT_TRUE(h.get("vault_unlocked").toBool());
  EXPECT_EQ(h.get("trust_line").toString(), "kept");
}

}  // namespace
}  // namespace kw::ui
