// Pictures of the window the controller fills, with the shipped texts: the gate of a new
// vault, then the same vault unlocked through the window after a refresh, on its pages.
#include <gtest/gtest.h>

#include <filesystem>

#include "controller/controller_support.h"
#include "ui/app_shell/vault_panel.h"
#include "vault/identity.h"
#include "vault/memory_store.h"
#include "vault/profile.h"
#include "vault/sharing.h"

namespace kw::ui {
namespace {

namespace fs = std::filesystem;

// Fixture that swaps the fixture's marker table for the shipped translation and package files, so
// the pictures show real window texts.
class ScreenshotsTest : public test::ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    // The shipped texts and packages in place of the marker table.
    fs::remove_all(test::work_dir() / "data");
    fs::create_directories(test::work_dir() / "data");
    for (const char* name : {"keepwell_i18n.json", "exchange_packages.json"}) {
      fs::create_symlink(test::source_dir() / "data" / name, test::work_dir() / "data" / name);
    }
    // Drops the loaded table so the next lookup reads the linked files rather than the marker
    // table set up by the base fixture.
    i18n::reset_i18n_table_for_test();
  }

  // Fills the window the way the controller would, then runs the event loop so the saved picture
  // shows the new values.
  void show_state() {
    apply_shell_texts(shell_, context_);
    // An empty message means the runtime panel shows no extra line under its title.
    std::optional<std::string> message;
    apply_vault_state(shell_, runtime_panel_texts(message));
    // The window chooses between the gate and the data pages from this flag, so it follows the
    // vault's real state.
    harness_->set("vault_unlocked", vault::is_unlocked());
    harness_->process_events();
  }

  // Builds a manual memory whose creation and update times are the same, which is enough for the
  // list, sorting and counts on the pages.
  static vault::Memory memory(const char* id, vault::MemoryKind kind, const char* title,
                              const char* updated_at, json content,
                              std::vector<std::string> tags) {
    vault::Memory m;
    m.id = id;
    m.kind = kind;
    m.title = title;
    m.content = std::move(content);
    m.created_at = updated_at;
    m.updated_at = updated_at;
    m.tags = std::move(tags);
    m.source = "manual";
    return m;
  }
};

TEST_F(ScreenshotsTest, GateAndTheUnlockedWindowAfterARefresh) {
  // The callbacks must be registered before any raise, or the passphrase and navigation signals
  // would reach no handler.
  register_callbacks();
  show_state();
  EXPECT_EQ(text("runtime_title"), "Create Your Vault");
  // The test requires only a non-empty result from save_png, not a particular picture.
  EXPECT_FALSE(harness_->save_png("controller_gate").isEmpty());

  // Creating the vault leaves it unlocked, so the profile, memories, rules and inbox item below
  // can be written straight to it.
  ASSERT_TRUE(vault::create_vault("correct horse battery").ok());
  vault::OwnerProfile p = vault::default_profile();
  p.display_name = "Ada Lovelace";
  p.device_label = "study";
  ASSERT_TRUE(vault::save_profile(p).ok());
  for (const auto& m :
       {memory("mem_1", vault::MemoryKind::Achievement, "Finished the marathon",
               "2026-03-01T08:00:00+00:00",
               json::parse(R"({"description": "Four hours and two minutes, no walking."})"),
               {"sport", "growth"}),
        memory("mem_2", vault::MemoryKind::Reflection, "What the move taught me",
               "2026-03-03T20:15:00+00:00", json("Leaving was harder than arriving."),
               {"life"}),
        memory("mem_3", vault::MemoryKind::Evidence, "Certificate of completion",
               "2026-03-04T09:00:00+00:00", json::parse(R"({"summary": "Data course, grade A"})"),
               {"work"}),
        memory("mem_4", vault::MemoryKind::Snapshot, "Spring check-in",
               "2026-03-05T07:30:00+00:00",
               json::parse(R"({"categories": [{"label": "Energy"}, {"label": "Focus"}]})"), {}),
        memory("mem_5", vault::MemoryKind::Aspiration, "Learn to sail",
               "2026-03-06T18:00:00+00:00", json("Two weeks on the coast next summer."),
               {"travel"})}) {
    ASSERT_TRUE(vault::save_memory(m).ok());
  }
  std::vector<vault::ShareRule> rules(1);
  rules[0].memory_id = "mem_1";
  rules[0].level = vault::ShareLevel::Shared;
  rules[0].targets = {"Coach"};
  ASSERT_TRUE(vault::save_share_rules(rules).ok());
  // An item from another app waits in the inbox folder, so the inbox page has something to show.
  ASSERT_TRUE(write_file_atomic(inbox() / "tm_1.json", R"({"id": "tm_1", "source_app": "Tidemark",
    "title": "Weekly check-in", "kind": "snapshot", "content": {"summary": "Energy 72, focus 64"},
    "tags": ["weekly"], "published_at": "2026-03-07T06:00:00+00:00"})").ok());
  // The vault is locked so that the next state is the gate of an existing vault rather than a new
  // one.
  vault::lock_vault();

  show_state();
  EXPECT_EQ(text("runtime_title"), "Vault Locked");
  EXPECT_FALSE(harness_->save_png("controller_gate_locked").isEmpty());

  raise("submit_passphrase", Q_ARG(QString, QStringLiteral("correct horse battery")));
  harness_->process_events();
  ASSERT_TRUE(harness_->get("vault_unlocked").toBool());
  // Only the five saved memories are counted; the inbox item is not among them.
  EXPECT_EQ(text("stat_total"), "5");
  EXPECT_FALSE(harness_->save_png("controller_unlocked_home").isEmpty());

  for (const char* page : {"memories", "sharing", "activity", "inbox", "about"}) {
    // As in the window itself, the page property is set before the navigate signal, which then
    // normalizes it and sets the header.
    harness_->set("active_page", page);
    raise("navigate", Q_ARG(QString, QString::fromUtf8(page)));
    harness_->process_events();
    EXPECT_EQ(text("active_page"), page);
    EXPECT_FALSE(harness_->save_png(QStringLiteral("controller_unlocked_") + page).isEmpty());
  }
}

}  // namespace
}  // namespace kw::ui
