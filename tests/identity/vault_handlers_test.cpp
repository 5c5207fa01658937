// The vault panel's handlers and the destroy handler, raised through a loaded AppShell the way
// the window raises them.
#include "ui/app_shell/vault_handlers.h"

#include <gtest/gtest.h>

#include <QMetaObject>
#include <QQuickItem>
#include <QVariantList>
#include <QVariantMap>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/runtime_controller.h"
#include "common/text.h"
#include "i18n/i18n.h"
#include "identity/identity_support.h"
#include "platform/dialog.h"
#include "support/qml_harness.h"
#include "support/test_env.h"
#include "support/write_protect.h"
#include "ui/app_shell/refresh.h"
#include "ui/app_shell/remove_me_screen.h"
#include "vault/activity_log.h"
#include "vault/identity.h"
#include "vault/session_key.h"

namespace kw::ui {
namespace {

namespace fs = std::filesystem;

// Installed only inside the child runs of the death test, so every yes/no warning raised while the
// poisoned controller is handled is answered No and every error box is acknowledged, without a
// window.
class AnswerNo final : public platform::DialogPresenter {
 public:
  platform::DialogAnswer ask_yes_no_warning(const std::string&, const std::string&) override {
    return platform::DialogAnswer::No;
  }
  platform::DialogAnswer show_error(const std::string&, const std::string&) override {
    return platform::DialogAnswer::Ok;
  }
};

// A list holding one map row; filling the lists with it lets `list_size` tell an emptied list (0)
// from one left alone (1).
QVariantList one_row() { return QVariantList{QVariantMap{{"title", "row"}}}; }

// Loads the real AppShell QML, wires its three signals to the vault handlers exactly as the
// application does, and replaces the refresh hook and trust line builder with a counter and a
// marker text; TearDown undoes these in reverse.
class VaultHandlers : public test::IdentityFixture {
 protected:
  void SetUp() override {
    IdentityFixture::SetUp();
    // Marker texts for the passphrase messages and the refused creation.
    fs::create_directories(test::work_dir() / "data");
    // The handlers' passphrase and leftover-files messages come out as these markers, which is
    // what the tests below compare against; the file is written before the table is reset.
    std::ofstream(test::work_dir() / "data" / "keepwell_i18n.json")
        << R"({"en":{"runtime.passphrase.required":"REQUIRED",)"
        << R"("runtime.passphrase.mismatch":"MISMATCH",)"
        << R"("runtime.create.leftover_files":"LEFTOVER {folder} | {files} | {count}"}})";
    i18n::reset_i18n_table_for_test();

    // Created before the harness and dropped only after it in TearDown, so it spans the QML
    // window's whole life.
    names_.emplace();
    harness_ = std::make_unique<test::QmlHarness>("AppShell");
    ASSERT_TRUE(harness_->loaded()) << harness_->errors().toStdString();
    shell_ = AppShell(harness_->root());
    controller_ = app::RuntimeController::create();
    // The returned hook is kept so TearDown can put it back; `refreshes_` counts every refresh the
    // handlers ask for.
    previous_refresh_ = set_refresh_hook([this](const AppShell&) { ++refreshes_; });
    previous_trust_ = set_trust_line_builder([] { return QStringLiteral("TRUST"); });
    // Connected the way the application registers them.
    shell_.on("submit_passphrase", [this](const QVariantList& a) {
      on_submit_passphrase(controller_, shell_, a.at(0).toString());
    });
    shell_.on("lock_vault", [this](const QVariantList&) { on_lock_vault(controller_, shell_); });
    shell_.on("destroy_vault", [this](const QVariantList&) {
      // The callback stands for showing the start window; `start_states_` counts how often a
      // destroy reached it.
      on_destroy_vault(shell_, [this](const AppShell&) { ++start_states_; });
    });
  }

  void TearDown() override {
    set_trust_line_builder(previous_trust_);
    // Clears any panel builder a test installed, so the next test starts with none.
    set_vault_panel_builder({});
    set_refresh_hook(previous_refresh_);
    harness_.reset();
    names_.reset();
    i18n::reset_i18n_table_for_test();
    IdentityFixture::TearDown();
  }

  // Calls the QML root's own function, so the signal travels the same path as a button press; the
  // assertion fails if the function cannot be invoked.
  void submit(const QString& passphrase) {
    ASSERT_TRUE(QMetaObject::invokeMethod(harness_->root(), "submit_passphrase",
                                          Q_ARG(QString, passphrase)));
  }
  void raise(const char* callback) {
    ASSERT_TRUE(QMetaObject::invokeMethod(harness_->root(), callback));
  }
  // Sets both fields directly, without key events; the handlers read them from the shell.
  void type(const QString& passphrase, const QString& confirm) {
    shell_.set_passphrase_input(passphrase);
    shell_.set_confirm_input(confirm);
  }
  std::optional<std::string> panel_message() {
    auto guard = controller_->lock();
    // A poisoned controller yields "<poisoned>", a value no handler sets, so it cannot be mistaken
    // for an empty message.
    return guard.ok() ? guard->panel_message() : std::optional<std::string>("<poisoned>");
  }
  void fill_lists() {
    shell_.set("recent_memories", one_row());
    shell_.set("memory_rows", one_row());
    shell_.set("activity_rows", one_row());
  }
  int list_size(const char* name) { return shell_.get(name).toList().size(); }

  std::optional<test::FailOnWindowNameError> names_;
  std::unique_ptr<test::QmlHarness> harness_;
  AppShell shell_;
  app::RuntimeControllerRef controller_;
  int refreshes_ = 0;
  int start_states_ = 0;
  RefreshHook previous_refresh_;
  TrustLineBuilder previous_trust_;
};

TEST_F(VaultHandlers, CreateModeRefusesBlanksAndUnconfirmedPassphrases) {
  struct Case {
    QString passphrase;
    QString confirm;
    const char* message;
    bool fields_kept;  // a mismatch leaves both fields (and the controller) as they were
  } cases[] = {
      {"   ", "   ", "REQUIRED", false},
      {"", "", "REQUIRED", false},
      {"\t\u3000", "\t\u3000", "REQUIRED", false},
      {" secret ", "secret", "MISMATCH", true},  // compared before trimming
      {"secret", "Secret", "MISMATCH", true},
      {"secret", "", "MISMATCH", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.passphrase.toStdString() + "|" + c.confirm.toStdString());
    {
      // Seeded with "earlier" each round, so a refusal that keeps the controller's message can be
      // told from one that replaces it.
      auto guard = controller_->lock();
      ASSERT_TRUE(guard.ok());
      guard->panel_message() = "earlier";
    }
    shell_.set_needs_vault(true);
    type(c.passphrase, c.confirm);
    submit(c.passphrase);
    EXPECT_EQ(shell_.get_text("runtime_message").toStdString(), c.message);
    EXPECT_FALSE(vault::vault_exists());
    EXPECT_FALSE(shell_.get_vault_unlocked());
    if (c.fields_kept) {
      EXPECT_EQ(shell_.get_passphrase_input(), c.passphrase);
      EXPECT_EQ(shell_.get_confirm_input(), c.confirm);
      EXPECT_EQ(panel_message(), std::optional<std::string>("earlier"));
    } else {
      EXPECT_EQ(shell_.get_passphrase_input(), QString());
      EXPECT_EQ(shell_.get_confirm_input(), QString());
      EXPECT_EQ(panel_message(), std::optional<std::string>(c.message));
    }
  }
  // No refusal asks for a refresh.
  EXPECT_EQ(refreshes_, 0);
}

TEST_F(VaultHandlers, CreateLockAndUnlockThroughTheWindow) {
  // The panel is computed with the message, then applied after the fields were emptied and
  // before vault_unlocked is set.
  std::vector<std::string> seen;
  // Records when the panel is computed (message, or "-" for none) and, when applied, the
  // passphrase field and the unlocked flag at that moment, which proves the order of the steps.
  set_vault_panel_builder([&](const std::optional<std::string>& message) -> PanelApply {
    seen.push_back("compute:" + message.value_or("-"));
    return [&seen](const AppShell& shell) {
      seen.push_back("apply:" + shell.get_passphrase_input().toStdString() + ":" +
                     (shell.get_vault_unlocked() ? "unlocked" : "locked"));
    };
  });

  shell_.set_needs_vault(true);
  type("  my secret  ", "  my secret  ");
  submit("  my secret  ");
  EXPECT_TRUE(vault::is_unlocked());
  EXPECT_TRUE(shell_.get_vault_unlocked());
  EXPECT_EQ(shell_.get_passphrase_input(), QString());
  EXPECT_EQ(shell_.get_confirm_input(), QString());
  EXPECT_EQ(shell_.get_text("trust_line"), "TRUST");
  EXPECT_EQ(refreshes_, 1);
  // "apply::locked" means an empty passphrase field and vault_unlocked still false when the panel
  // was applied.
  EXPECT_EQ(seen, (std::vector<std::string>{"compute:-", "apply::locked"}));

  // Lock: the panel, the flag, the fields and the trust line; the lists stay, no refresh.
  seen.clear();
  fill_lists();
  shell_.set_trust_line("old");
  type("typed", "typed");
  raise("lock_vault");
  EXPECT_FALSE(vault::is_unlocked());
  EXPECT_FALSE(shell_.get_vault_unlocked());
  EXPECT_EQ(shell_.get_passphrase_input(), QString());
  EXPECT_EQ(shell_.get_confirm_input(), QString());
  EXPECT_EQ(shell_.get_text("trust_line"), "TRUST");
  EXPECT_EQ(list_size("memory_rows"), 1);
  EXPECT_EQ(refreshes_, 1);
  // On lock the panel is applied while the field still reads "typed" and the flag is still set, so
  // there it comes before the fields and the flag are cleared.
  EXPECT_EQ(seen, (std::vector<std::string>{"compute:-", "apply:typed:unlocked"}));

  // Unlock mode ignores the confirm field; the passphrase is trimmed.
  shell_.set_needs_vault(false);
  // After trimming both sides are "my secret", matching the trimmed creation passphrase, so the
  // differently padded text unlocks.
  type("\tmy secret\u3000", "something else");
  submit("\tmy secret\u3000");
  EXPECT_TRUE(vault::is_unlocked());
  EXPECT_TRUE(shell_.get_vault_unlocked());
  EXPECT_EQ(refreshes_, 2);
  auto log = vault::load_activity();
  ASSERT_TRUE(log.ok());
  // The log holds three entries; the last two are the lock and the unlock done here.
  ASSERT_EQ(log->size(), 3u);
  EXPECT_EQ((*log)[1].detail, "Vault locked");
  EXPECT_EQ((*log)[2].detail, "Vault unlocked");
}

// Typed into the gate's fields and submitted with its button, as the owner does.
TEST_F(VaultHandlers, TheGateCreatesAVaultOnlyOnceBothFieldsAgree) {
  // A stand-in for the controller's panel texts: the create panel until a key is held.
  set_vault_panel_builder([](const std::optional<std::string>& message) -> PanelApply {
    // Computed once, when the panel is built; the returned lambda only copies these values into
    // the shell.
    const QString text = QString::fromStdString(message.value_or(""));
    const bool needs = vault::vault_state() == vault::VaultState::NeedsVault;
    const bool open = vault::is_unlocked();
    return [=](const AppShell& shell) {
      shell.set_runtime_message(text);
      shell.set_runtime_title(needs ? "Create your vault" : "Vault locked");
      shell.set_needs_vault(needs);
      shell.set_show_passphrase(!open);
      shell.set_show_primary_action(!open);
      shell.set_passphrase_label("Passphrase");
      shell.set_confirm_passphrase_label("Confirm");
      shell.set_primary_action_label(needs ? "Create Vault" : "Unlock Vault");
    };
  });
  // No vault exists yet, so the state is NeedsVault and the builder shows the create panel.
  raise("lock_vault");  // shows the create panel
  QQuickItem* field = harness_->find("passphrase_field");
  QQuickItem* confirm = harness_->find("confirm_field");
  QQuickItem* button = harness_->find("primary_button");
  ASSERT_TRUE(field && confirm && button);
  // Waits until each item has settled in place, so the clicks below land on it.
  for (QQuickItem* item : {field, confirm, button}) ASSERT_TRUE(harness_->wait_in_place(item));

  harness_->click(field);
  harness_->type_text("open sesame");
  harness_->click(confirm);
  // The trailing space makes the two fields differ; they are compared before trimming, so this is
  // a mismatch and both fields stay as typed.
  harness_->type_text("open sesame ");
  harness_->click(button);
  EXPECT_EQ(shell_.get_text("runtime_message"), "MISMATCH");
  EXPECT_EQ(shell_.get_passphrase_input(), "open sesame");
  EXPECT_EQ(shell_.get_confirm_input(), "open sesame ");
  EXPECT_FALSE(vault::vault_exists());
  harness_->save_png("identity_gate_mismatch");

  harness_->click(confirm);
  // Removes the trailing space from the confirm field; now both agree and the vault is made.
  harness_->key(Qt::Key_Backspace);
  harness_->click(button);
  EXPECT_TRUE(vault::is_unlocked());
  EXPECT_TRUE(shell_.get_vault_unlocked());
  EXPECT_EQ(shell_.get_passphrase_input(), QString());
  EXPECT_EQ(shell_.get_confirm_input(), QString());
  EXPECT_EQ(refreshes_, 1);

  // Locked again, a wrong passphrase leaves the gate with the decryption text.
  raise("lock_vault");
  for (QQuickItem* item : {field, button}) ASSERT_TRUE(harness_->wait_in_place(item));
  harness_->click(field);
  harness_->type_text("open sesam");
  harness_->click(button);
  EXPECT_FALSE(vault::is_unlocked());
  EXPECT_TRUE(shell_.get_text("runtime_message").startsWith("Decryption error: "));
  EXPECT_EQ(shell_.get_passphrase_input(), QString());
  harness_->save_png("identity_gate_wrong_passphrase");
}

TEST_F(VaultHandlers, TheGateRefusesToCreateOverAnotherVaultsFiles) {
  // Leaves another vault's proof and memories folder with no vault.json, the state creation must
  // refuse to write over.
  ASSERT_TRUE(vault::create_vault("old passphrase").ok());
  vault::lock_vault();
  fs::remove(data() / "vault.json");
  const std::string proof = *read_file(data() / "vault_test.enc");

  // Four memory files besides the proof, named the way the add form names them: the gate names
  // the folder, the first file whole and how many there are, and so does the log.
  for (int i = 0; i < 4; ++i) {
    // E.g. "memories/mem_1700000000010_123456.enc": 9 + 4 + 11 + 2 + 7 + 4 = 37 characters, the
    // length checked below.
    test::put(data() / "memories" / ("mem_17000000000" + std::to_string(10 + i) + "_123456.enc"),
              proof);
  }
  // First with the proof, named first; then without it, where a memory file comes first.
  for (const std::size_t count : {5u, 4u}) {
    SCOPED_TRACE(count);
    if (count == 4) fs::rename(data() / "vault_test.enc", test::temp_root() / "proof");
    const std::vector<std::string> found = vault::other_vault_files();
    ASSERT_EQ(found.size(), count);
    const std::string first = found[0];
    if (count == 5) {
      EXPECT_EQ(first, "vault_test.enc");
    } else {
      EXPECT_TRUE(first.starts_with("memories/mem_17000000000")) << first;
      EXPECT_EQ(first.size(), 37u);
    }
    // The marker template filled with the folder (its tail, cut to `kShownPathChars`), the first
    // leftover file and the count.
    const std::string leftover = "LEFTOVER " +
                                 bounded_tail(data().string(), vault::kShownPathChars) + " | " +
                                 first + " | " + std::to_string(count);

    // Cleared each round so exactly one warning from this submission is counted.
    records_.clear();
    shell_.set_needs_vault(true);
    type("new passphrase", "new passphrase");
    submit("new passphrase");
    EXPECT_EQ(shell_.get_text("runtime_message").toStdString(), leftover);
    EXPECT_EQ(panel_message(), std::optional<std::string>(leftover));
    const auto warns = records_at(log::Level::Warn, vault::kIdentityLogTarget);
    ASSERT_EQ(warns.size(), 1u);
    EXPECT_TRUE(warns[0].message.starts_with("Vault creation refused: "));
    EXPECT_NE(warns[0].message.find(": " + first + " ("), std::string::npos)
        << warns[0].message;
    EXPECT_FALSE(vault::vault_exists());
    EXPECT_FALSE(vault::is_unlocked());
    EXPECT_EQ(shell_.get_passphrase_input(), QString());
    EXPECT_EQ(refreshes_, 0);
  }
  // The proof was moved aside before the second refusal; neither refusal changed its bytes.
  EXPECT_EQ(*read_file(test::temp_root() / "proof"), proof);
}

TEST_F(VaultHandlers, AWrongPassphraseShowsTheDecryptionTextAndEmptiesTheDataLists) {
  ASSERT_TRUE(vault::create_vault("right").ok());
  vault::lock_vault();
  fill_lists();
  shell_.set_vault_unlocked(false);
  type("wrong", "");
  submit("wrong");
  const QString message = shell_.get_text("runtime_message");
  EXPECT_TRUE(message.startsWith("Decryption error: ")) << message.toStdString();
  // The typed passphrase never appears in the message shown.
  EXPECT_FALSE(message.contains("wrong"));
  EXPECT_FALSE(vault::is_unlocked());
  EXPECT_EQ(shell_.get_passphrase_input(), QString());
  EXPECT_EQ(list_size("recent_memories"), 0);
  EXPECT_EQ(list_size("memory_rows"), 0);
  EXPECT_EQ(list_size("activity_rows"), 0);
  EXPECT_EQ(refreshes_, 0);
}

TEST_F(VaultHandlers, SubmittingWhileUnlockedOnlyClearsAndRefreshes) {
  ASSERT_TRUE(vault::create_vault("right").ok());
  {
    auto guard = controller_->lock();
    guard->panel_message() = "old message";
  }
  shell_.set_runtime_message("old message");
  type("whatever", "");
  submit("whatever");
  EXPECT_TRUE(vault::is_unlocked());
  // Submitting while unlocked clears the controller's message, the shown text and the field, and
  // refreshes once.
  EXPECT_EQ(panel_message(), std::nullopt);
  EXPECT_EQ(shell_.get_text("runtime_message"), QString());
  EXPECT_EQ(shell_.get_passphrase_input(), QString());
  EXPECT_EQ(refreshes_, 1);
}

TEST_F(VaultHandlers, APoisonedControllerEndsTheRunWithItsFault) {
  // The threadsafe style runs each death test in a freshly started copy of the test binary rather
  // than a plain fork of this process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  controller_->poison_for_test();
  // A mismatch is answered before the controller is taken.
  shell_.set_needs_vault(true);
  type("a", "b");
  submit("a");
  // Passes with the controller poisoned because the mismatch check never takes it.
  EXPECT_EQ(shell_.get_text("runtime_message"), "MISMATCH");

  auto run = [this](bool lock) {
    // Set inside the lambda, so the presenter and sink change only the child that EXPECT_EXIT
    // runs; the sink writes each record's message and its "code" field to stderr, where the
    // expected text is looked for.
    platform::set_dialog_presenter(std::make_unique<AnswerNo>());
    log::set_sink([](const log::Record& r) {
      std::fprintf(stderr, "%s %s\n", r.message.c_str(), test::field_of(r, "code").c_str());
    });
    shell_.set_needs_vault(false);
    if (lock) {
      on_lock_vault(controller_, shell_);
    } else {
      on_submit_passphrase(controller_, shell_, "a");
    }
  };
  // Submitting reports the primary poisoned code, locking the secondary one; both runs exit with
  // code 1.
  EXPECT_EXIT(run(false), ::testing::ExitedWithCode(1), "Keepwell warning KW_RUNTIME_PRIMARY_POISONED");
  EXPECT_EXIT(run(true), ::testing::ExitedWithCode(1), "Keepwell warning KW_RUNTIME_SECONDARY_POISONED");
}

TEST_F(VaultHandlers, ADestroyShowsTheStartWindowOnceTheVaultIsGoneAndStaysOnAFailure) {
  ASSERT_TRUE(vault::create_vault("right").ok());
  shell_.set_vault_unlocked(true);
  {
    // Nothing can be moved out of the data folder: nothing changes, and the page says so.
    test::Unremovable guard(data());
    // Where the data folder cannot be made unremovable, the failure case cannot be staged.
    if (!guard.active()) GTEST_SKIP() << guard.why_not();
    raise("destroy_vault");
  }
  auto warns = records_at(log::Level::Warn, kRemoveMeLogTarget);
  ASSERT_EQ(warns.size(), 1u);
  EXPECT_EQ(warns[0].message.rfind("destroy_all failed: Destroy failed: ", 0), 0u)
      << warns[0].message;
  EXPECT_TRUE(vault::is_unlocked());
  EXPECT_TRUE(vault::vault_exists());
  EXPECT_EQ(refreshes_, 1);
  EXPECT_EQ(start_states_, 0);
  // `substr(20)` drops the 20-character "destroy_all failed: " prefix, so the page shows the text
  // starting "Destroy failed: ".
  EXPECT_EQ(shell_.get_text("destroy_status").toStdString(), warns[0].message.substr(20));

  raise("destroy_vault");
  auto infos = records_at(log::Level::Info, kRemoveMeLogTarget);
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos[0].message, "Vault destroyed");
  // The second destroy succeeds: the whole data folder is gone, one refresh more is asked for, the
  // start window is shown once and the status text is cleared.
  EXPECT_FALSE(fs::exists(data()));
  EXPECT_FALSE(vault::is_unlocked());
  EXPECT_EQ(refreshes_, 2);
  EXPECT_EQ(start_states_, 1);
  EXPECT_EQ(shell_.get_text("destroy_status"), QString());
}

}  // namespace
}  // namespace kw::ui
