// The program's window in each of its four languages, filled by the controller over a real
// vault and driven through its own inputs: the gate in both modes, the dashboard, the memories
// page, the detail overlay, the header and the footer. No text may be wider than its element
// without eliding, leave its parent or overlap another; screenshots of every screen.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QQuickItem>
#include <cerrno>
#include <filesystem>
#include <optional>

#include "app/runtime_controller.h"
#include "app/shell_context.h"
#include "common/files.h"
#include "i18n/i18n.h"
#include "pages/controller_hooks.h"
#include "pages/page_support.h"
#include "shell/shell_fixture.h"
#include "support/test_env.h"
#include "support/text_fit.h"
#include "ui/app_shell/controller.h"
#include "ui/app_shell/refresh.h"
#include "ui/app_shell/store_views.h"
#include "ui/app_shell/vault_panel.h"
#include "vault/data_files.h"
#include "vault/inbox.h"
#include "vault/memory_store.h"
#include "vault/session_key.h"
#include "common/strict_json.h"

namespace kw::test {
namespace {

namespace fs = std::filesystem;

class WindowInEachLanguage : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    ::setenv("KW_LANG", GetParam(), 1);
    fs::create_directory_symlink(source_dir() / "data", work_dir() / "data");
    i18n::reset_i18n_table_for_test();
    vault::reset_session_key_for_test();
    hooks_.emplace();
    ASSERT_TRUE(w_.h.loaded()) << w_.h.errors().toStdString();
    shell_ = ui::AppShell(w_.h.root());
    context_.app_version = "0.3.1";
    context_.data_dir_text = vault::data_folder().string();
    context_.workspace_lanes = app::workspace_lanes();
    controller_ = app::RuntimeController::create();
    w_.h.set("active_page", "home");
    ui::apply_shell_texts(shell_, context_);
    ui::apply_vault_state(shell_, ui::runtime_panel_texts(std::nullopt));
    ui::register_shell_callbacks(shell_, context_, controller_);
  }
  void TearDown() override { hooks_.reset(); }

  // The faults of what is on screen now (only the detail overlay while it is open: it covers
  // the rest), and its picture.
  void check(const QString& screen) {
    SCOPED_TRACE(screen.toStdString());
    w_.settle();
    QQuickItem* overlay = w_.find("detail_overlay");
    const QStringList faults = text_fit_faults(overlay && overlay->isVisible() ? overlay : w_.h.window()->contentItem());
    EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
    w_.h.save_png(QStringLiteral("fit_%1_%2").arg(screen, QString::fromUtf8(GetParam())));
  }

  // The gate's shown inputs and its button keep their own height, whatever the texts above.
  void expect_gate_inputs_whole() {
    for (const char* name : {"passphrase_field", "confirm_field", "primary_button"}) {
      QQuickItem* item = w_.find(name);
      ASSERT_NE(item, nullptr) << name;
      if (item->isVisible()) {
        EXPECT_GE(item->height(), item->implicitHeight() - 0.01) << name;
      }
    }
  }

  void type_into(const QString& input, const QString& text) {
    w_.click(input);
    w_.h.type_text(text);
  }

  ShellWindow w_;
  ui::AppShell shell_;
  app::ShellContext context_;
  app::RuntimeControllerRef controller_;
  std::optional<ControllerHooks> hooks_;
};

vault::Memory memory(const char* id, vault::MemoryKind kind, const char* title, int day, json content,
                     std::vector<std::string> tags) {
  const std::string at = "2026-03-0" + std::to_string(day) + "T08:00:00+00:00";
  return {id, kind, title, std::move(content), at, at, std::move(tags), "manual"};
}

// The memories the window shows, newest first: a snapshot with scores and text fields, content
// only the JSON view shows, a long title and a row of tags with a long one.
void store_sample_memories() {
  const vault::Memory memories[] = {
      memory("mem_5", vault::MemoryKind::Snapshot, "Spring check-in", 5,
             json::parse(R"({"energy": 72, "focus": 64, "summary": "A steady month, with long walks."})"),
             {"weekly", "health"}),
      memory("mem_4", vault::MemoryKind::Connection, "Numbers from the coach", 4,
             json::parse(R"([{"name": "Coach Ana", "since": 2024}, {"name": "Sam"}])"), {}),
      memory("mem_3", vault::MemoryKind::Achievement,
             "Finished the city marathon in the rain after a winter of training every single morning", 3,
             json::parse(R"({"description": "Four hours and two minutes, no walking."})"),
             {"running", "health", "a rather long tag about endurance and patience", "2026"}),
      memory("mem_2", vault::MemoryKind::Reflection, "What the move taught me", 2,
             json("Leaving was harder than arriving."), {"life"}),
      memory("mem_1", vault::MemoryKind::Evidence, "Certificate of completion", 1,
             json::parse(R"({"title": "Data course", "issuer": "Open College"})"), {"work"}),
  };
  for (const auto& m : memories) ASSERT_TRUE(vault::save_memory(m).ok());
  ASSERT_TRUE(vault::ensure_inbox_dir().ok());
  ASSERT_TRUE(write_file_atomic(vault::inbox_dir() / "tm_1.json", R"({"id": "tm_1", "source_app": "Tidemark",
    "title": "Weekly check-in", "kind": "snapshot", "content": {"summary": "Energy 72"},
    "tags": ["weekly"], "published_at": "2026-03-07T06:00:00+00:00"})").ok());
}

TEST_P(WindowInEachLanguage, EveryScreenFits) {
  // The gate of a new vault, then with the message of a mismatched confirmation.
  check("gate_create");
  expect_gate_inputs_whole();
  type_into("passphrase_field", "correct horse battery");
  type_into("confirm_field", "correct horse");
  w_.click("primary_button");
  ASSERT_FALSE(w_.h.get("runtime_message").toString().isEmpty());
  check("gate_create_mismatch");
  expect_gate_inputs_whole();
  w_.find("confirm_field")->setProperty("text", "");
  type_into("confirm_field", "correct horse battery");
  w_.click("primary_button");
  ASSERT_TRUE(w_.h.get("vault_unlocked").toBool());
  check("home_empty");

  // The dashboard with memories and an inbox item waiting.
  store_sample_memories();
  w_.click("nav_pill_home");
  ASSERT_FALSE(w_.h.get("dashboard_inbox_alert").toString().isEmpty());
  check("home");

  // The memories page, with the store button's failure message beside it.
  w_.click("nav_pill_memories");
  ASSERT_EQ(w_.h.get("active_page").toString(), "memories");
  check("memories");
  w_.click("store_button");
  ASSERT_TRUE(w_.h.get("new_memory_error").toBool());
  check("memories_store_failed");
  // A store that failed for another cause names it, as on a full disk.
  w_.h.set("new_memory_status",
           QString::fromStdString(i18n::format_tr(
               "ui.memories.store_error",
               {{"cause", "Write error: " + os_error_text(ENOSPC)}})));
  check("memories_store_error");
  // Every kind caption of the add form is whole (the chips elide only as a last resort).
  for (const char* kind : {"achievement", "evidence", "reflection", "aspiration", "snapshot", "connection"}) {
    QQuickItem* chip = w_.find(QStringLiteral("kind_chip_") + kind);
    ASSERT_NE(chip, nullptr) << kind;
    EXPECT_EQ(elided_texts(chip), QStringList()) << kind;
  }

  // The detail overlay over each of its bodies the samples give, and armed for deletion.
  // Each is the first row under its kind's filter.
  const std::pair<const char*, const char*> kinds[] = {{"snapshot", "detail_snapshot"},
                                                       {"connection", "detail_json"},
                                                       {"achievement", "detail_achievement"}};
  for (const auto& [kind, screen] : kinds) {
    w_.click(QStringLiteral("filter_chip_") + kind);
    w_.click("memory_row_0");
    ASSERT_TRUE(w_.h.get("detail_open").toBool());
    check(screen);
    w_.click("detail_close_button");
  }
  // A draft in the add form with the focus on its last input, where Tab leads to the store
  // button: with the overlay open, typing, Tab and Space reach nothing beneath it.
  type_into("title_input", "Draft");
  w_.click("source_input");
  w_.click("memory_row_0");
  w_.h.type_text("typed");
  w_.h.key(Qt::Key_Tab);
  w_.h.key(Qt::Key_Space);
  EXPECT_EQ(w_.h.get("new_memory_title").toString(), "Draft");
  EXPECT_EQ(w_.h.get("new_memory_source").toString(), "manual");
  EXPECT_EQ(vault::list_memories().size(), 5u);
  w_.click("delete_button");
  ASSERT_TRUE(w_.h.get("detail_confirm_delete").toBool());
  check("detail_armed");
  w_.click("detail_close_button");

  // Every page the chrome leads to keeps the header and footer whole; locked, the gate in
  // unlock mode, then with the message of a wrong passphrase.
  w_.click("nav_pill_settings");
  check("settings_chrome");
  w_.click("nav_pill_home");
  w_.click("lock_button");
  ASSERT_FALSE(w_.h.get("vault_unlocked").toBool());
  check("gate_unlock");
  expect_gate_inputs_whole();
  type_into("passphrase_field", "not the passphrase");
  w_.click("primary_button");
  ASSERT_FALSE(w_.h.get("runtime_message").toString().isEmpty());
  check("gate_unlock_wrong");
  expect_gate_inputs_whole();
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowInEachLanguage, ::testing::Values("en", "es", "fr", "de"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace kw::test
