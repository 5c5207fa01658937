// The full refresh: a vault of a few memories, opened through the window's own callback, fills
// every counter, row, title and panel text; a locked vault empties them; each store is read
// once and the inbox count agrees with the rows.
#include <gtest/gtest.h>

#include <QColor>
#include <QSignalSpy>

#include "app_shell/memories_test_vault.h"
#include "controller/controller_support.h"
#include "pages/page_support.h"
#include "ui/app_shell/vault_panel.h"
#include "vault/activity_log.h"
#include "vault/data_files.h"
#include "vault/identity.h"
#include "vault/memory_store.h"
#include "vault/profile.h"
#include "vault/sharing.h"
#include "vault/stores_fixture.h"

namespace kw::ui {
namespace {

constexpr char kPassphrase[] = "correct horse battery";

// Titles are "Title <id>", which the tests use to pick out rows.
vault::Memory memory(std::string id, vault::MemoryKind kind, std::string updated_at,
                     json content, std::vector<std::string> tags = {}) {
  std::string title = "Title " + id;
  return test::sample_memory(std::move(id), kind, std::move(title), std::move(updated_at),
                             std::move(content), std::move(tags));
}

// QVariantList::value returns a default value when out of range, so a missing row reads as an
// empty map instead of failing.
QVariantMap row(const QVariantList& rows, int i) { return rows.value(i).toMap(); }

class RefreshTest : public test::ControllerFixture {
 protected:
  // A vault with four memories, a profile, sharing rules and two inbox files (one bad), locked.
  void make_vault() {
    ASSERT_TRUE(vault::create_vault(kPassphrase).ok());
    vault::OwnerProfile p = vault::default_profile();
    p.display_name = "ada lovelace";
    p.device_label = "desk";
    // The saved unlock count of 1 becomes 2 after the test's own unlock, as runtime_detail shows.
    p.unlock_count = 1;
    ASSERT_TRUE(vault::save_profile(p).ok());
    // Kinds give 2 evidence, 1 snapshot and 1 achievement. The contents are an object with
    // description, plain text, null and an empty object. Days 1 to 4 make m4 the newest.
    for (const auto& m :
         {memory("m1", vault::MemoryKind::Evidence, "2026-03-01T10:00:00+00:00",
                 json::parse(R"({"description": "proof"})"), {"a", "b"}),
          memory("m2", vault::MemoryKind::Snapshot, "2026-03-02T10:00:00+00:00", json("snap")),
          memory("m3", vault::MemoryKind::Evidence, "2026-03-03T10:00:00+00:00", json(nullptr)),
          memory("m4", vault::MemoryKind::Achievement, "2026-03-04T10:00:00+00:00",
                 json::object())}) {
      ASSERT_TRUE(vault::save_memory(m).ok());
    }
    // m2 is shared with Bo, and m9 is revoked even though no memory m9 exists, so its row must
    // fall back to the id.
    std::vector<vault::ShareRule> rules(2);
    rules[0].memory_id = "m2";
    rules[0].level = vault::ShareLevel::Shared;
    rules[0].targets = {"Bo"};
    rules[1].memory_id = "m9";
    rules[1].level = vault::ShareLevel::Revoked;
    ASSERT_TRUE(vault::save_share_rules(rules).ok());
    fs::path box = inbox();
    ASSERT_TRUE(write_file_atomic(box / "i1.json", R"({"id": "i1", "source_app": "Tidemark",
      "title": "Check-in", "kind": "snapshot", "content": {"summary": "  weekly  "},
      "tags": ["x", "y"], "published_at": "2026-02-01T08:00:00+00:00"})").ok());
    // One valid inbox file with a padded summary and one that is not JSON, so the scan must set
    // the broken one aside.
    ASSERT_TRUE(write_file_atomic(box / "broken.json", "{not json").ok());
    // The vault is left locked, so each test unlocks through the window's callback.
    vault::lock_vault();
  }

  void start_window() {
    register_callbacks();
    harness_->set("active_page", "home");
    apply_shell_texts(shell_, context_);
    // runtime_panel_texts with no argument gives the locked texts, so runtime_title starts as the
    // locked key.
    apply_vault_state(shell_, runtime_panel_texts(std::nullopt));
  }
};

TEST_F(RefreshTest, UnlockFillsCountersRowsTitlesAndThePanel) {
  make_vault();
  start_window();
  EXPECT_EQ(text("runtime_title"), "en:runtime.locked.title");

  raise("submit_passphrase", Q_ARG(QString, QString::fromUtf8(kPassphrase)));

  EXPECT_TRUE(harness_->get("vault_unlocked").toBool());
  EXPECT_EQ(text("runtime_title"), "en:runtime.unlocked.title");
  // The text is the key followed by its arguments: display name, device label and the unlock count
  // 2.
  EXPECT_EQ(text("runtime_detail"), "en:runtime.unlocked.detailada lovelacedesk2");
  EXPECT_TRUE(harness_->get("show_lock_action").toBool());
  EXPECT_FALSE(harness_->get("show_passphrase").toBool());

  auto meta = vault::read_vault_meta();
  ASSERT_TRUE(meta.ok());
  // The line shows the first 8 characters of the vault id with "...", then the creation time from
  // the vault meta.
  EXPECT_EQ(text("vault_id_line").toStdString(),
            "ID: " + meta->vault_id.substr(0, 8) + "...  -  Created: " + meta->created_at);
  EXPECT_EQ(text("owner_name"), "ada lovelace");
  EXPECT_EQ(text("owner_display_name"), "ada lovelace");
  // The initials are the upper-cased first letters of the two words of "ada lovelace".
  EXPECT_EQ(text("owner_initials"), "AL");

  EXPECT_EQ(text("stat_total"), "4");
  EXPECT_EQ(text("stat_achievement"), "1");
  EXPECT_EQ(text("stat_evidence"), "2");
  EXPECT_EQ(text("stat_reflection"), "0");
  // Counts by kind follow make_vault: one achievement (m4), two evidence (m1, m3), one snapshot
  // (m2).
  EXPECT_EQ(text("stat_snapshot"), "1");

  const QVariantList recent = list("recent_memories");
  ASSERT_EQ(recent.size(), 4);
  // Recent rows go newest first, so m4 leads. The last row, m1, shows its full updated_at and its
  // tags "a, b".
  EXPECT_EQ(row(recent, 0)["item_id"], "m4");
  EXPECT_EQ(row(recent, 3)["meta"], "en:ui.kind.evidence - 2026-03-01T10:00:00+00:00");
  EXPECT_EQ(row(recent, 3)["tag_text"], "a, b");

  const QVariantList rows = list("memory_rows");
  ASSERT_EQ(rows.size(), 4);
  // List rows are also m4, m3, m2, m1. m1's meta keeps only the date, its summary comes from
  // description, and m2's text content "snap" is shown as is.
  EXPECT_EQ(row(rows, 3)["meta"], "en:ui.kind.evidence • manual • 2026-03-01");
  EXPECT_EQ(row(rows, 3)["summary"], "proof");
  EXPECT_EQ(row(rows, 2)["summary"], "snap");
  EXPECT_EQ(text("memories_list_title"), "en:ui.memories.all_title (4)");

  // Activity, newest first: the unlock came last.
  const QVariantList activity = list("activity_rows");
  ASSERT_GE(activity.size(), 6);
  EXPECT_EQ(row(activity, 0)["action"], "Vault Unlocked");
  EXPECT_EQ(row(activity, 0)["icon"], "🔓");
  EXPECT_EQ(row(activity, 0)["source"], "Keepwell");
  // The time column shows ten characters, the date part. At least six entries exist, ending with
  // the creation, and activity_count equals the row count.
  EXPECT_EQ(row(activity, 0)["time"].toString().size(), 10);
  EXPECT_EQ(row(activity, activity.size() - 1)["action"], "Vault Created");
  EXPECT_EQ(harness_->get("activity_count").toInt(), activity.size());
  EXPECT_TRUE(harness_->get("activity_has_entries").toBool());

  const QVariantList artifacts = list("record_artifacts");
  // Artifacts follow the same newest-first order, so index 2 is m2, typed Snapshot and not
  // verified.
  ASSERT_EQ(artifacts.size(), 4);
  EXPECT_EQ(row(artifacts, 2)["title"], "Title m2");
  EXPECT_EQ(row(artifacts, 2)["type"], "Snapshot");
  EXPECT_EQ(row(artifacts, 2)["verified"], false);

  const QVariantList removal = list("removal_kinds");
  ASSERT_EQ(removal.size(), 6);
  // Six removal kinds each give an icon, label and count; index 1 is evidence with 2. The total to
  // remove is all 4 memories.
  EXPECT_EQ(row(removal, 1), (QVariantMap{{"icon", "📎"}, {"label", "Evidence"}, {"count", 2}}));
  EXPECT_EQ(row(removal, 4)["icon"], "🪞");
  EXPECT_EQ(harness_->get("remove_memory_count").toInt(), 4);

  const QVariantList sharing = list("sharing_rules");
  // Sharing rows keep the stored order. m2's title is resolved from the memory, while m9 shows its
  // id and no targets. The counts are 1 shared, 1 revoked, 0 private.
  ASSERT_EQ(sharing.size(), 2);
  EXPECT_EQ(row(sharing, 0)["title"], "Title m2");
  EXPECT_EQ(row(sharing, 0)["targets"], "Bo");
  EXPECT_EQ(row(sharing, 1)["title"], "m9");
  EXPECT_EQ(row(sharing, 1)["targets"], "en:sharing.targets.none");
  EXPECT_EQ(harness_->get("sharing_shared_count").toInt(), 1);
  EXPECT_EQ(harness_->get("sharing_revoked_count").toInt(), 1);
  EXPECT_EQ(harness_->get("sharing_private_count").toInt(), 0);

  // The bad inbox file was set aside by the scan; every count shown agrees with the one row.
  const QVariantList items = list("inbox_items");
  ASSERT_EQ(items.size(), 1);
  // The inbox row cuts published_at to its date and trims the summary from "  weekly  ".
  EXPECT_EQ(row(items, 0), (QVariantMap{{"item_id", "i1"},
                                        {"kind", "snapshot"},
                                        {"published_at", "2026-02-01"},
                                        {"source_app", "Tidemark"},
                                        {"summary", "weekly"},
                                        {"tag_text", "x, y"},
                                        {"title", "Check-in"}}));
  // The broken file is renamed with a .bad-json.fault ending, so it no longer counts.
  EXPECT_TRUE(fs::exists(inbox() / "broken.bad-json.fault"));
  // One item gives the singular word key in the count text. The dashboard alert and the trust line
  // carry the same count of 1.
  EXPECT_EQ(text("inbox_count_text"), "en:ui.inbox.count_summary1en:ui.inbox.word_single");
  EXPECT_EQ(text("dashboard_inbox_alert"), "en:ui.dashboard.inbox_alert1");
  EXPECT_EQ(text("trust_line"), "en:ui.trust.templateen:ui.trust.state.unlocked1");
  EXPECT_FALSE(harness_->get("export_done").toBool());
}

TEST_F(RefreshTest, ALockedVaultShowsNoDataButTheInbox) {
  make_vault();
  start_window();
  raise("submit_passphrase", Q_ARG(QString, QString::fromUtf8(kPassphrase)));
  ASSERT_EQ(text("stat_total"), "4");
  // After the lock, the trust line switches to the locked state but still counts the one inbox
  // item.
  raise("lock_vault");
  EXPECT_EQ(text("runtime_title"), "en:runtime.locked.title");
  EXPECT_EQ(text("trust_line"), "en:ui.trust.templateen:ui.trust.state.locked1");
  // export_done is set so the next refresh can be seen clearing it.
  harness_->set("export_done", true);

  refresh_shell_full(shell_);
  for (const char* counter : {"stat_total", "stat_achievement", "stat_evidence", "stat_reflection",
                              "stat_aspiration", "stat_snapshot", "stat_connection"}) {
    EXPECT_EQ(text(counter), "0") << counter;
  }
  for (const char* name : {"recent_memories", "memory_rows", "activity_rows", "record_artifacts",
                           "sharing_rules"}) {
    EXPECT_TRUE(list(name).isEmpty()) << name;
  }
  // The inbox does not depend on the vault, so its one item still shows while locked.
  EXPECT_EQ(list("inbox_items").size(), 1);
  EXPECT_EQ(harness_->get("activity_count").toInt(), 0);
  EXPECT_FALSE(harness_->get("activity_has_entries").toBool());
  EXPECT_EQ(text("owner_name"), "Vault Owner");  // the profile cannot be read while locked
  EXPECT_EQ(text("owner_display_name"), "en:ui.dashboard.vault_header");
  EXPECT_EQ(text("owner_initials"), "E");
  // The vault id line is still filled while locked, unlike after destroy_vault.
  EXPECT_TRUE(text("vault_id_line").startsWith("ID: "));
  EXPECT_EQ(harness_->get("remove_memory_count").toInt(), 0);
  EXPECT_EQ(row(list("removal_kinds"), 0)["count"], 0);
  EXPECT_FALSE(harness_->get("export_done").toBool());
}

TEST_F(RefreshTest, NavigationWhileUnlockedRefreshesAndKeepsTheFilter) {
  make_vault();
  start_window();
  raise("submit_passphrase", Q_ARG(QString, QString::fromUtf8(kPassphrase)));
  // The filter is set on the window directly, and the navigate refresh must read it from there.
  harness_->set("memories_filter", "evidence");
  ASSERT_TRUE(vault::save_memory(memory("m5", vault::MemoryKind::Evidence,
                                        "2026-03-05T00:00:00+00:00", json("new")))
                  .ok());
  // Navigating refreshes everything: a total of 5, and three evidence rows with the newest, m5,
  // first.
  raise("navigate", Q_ARG(QString, QStringLiteral("memories")));
  EXPECT_EQ(text("stat_total"), "5");
  EXPECT_EQ(list("memory_rows").size(), 3);
  EXPECT_EQ(row(list("memory_rows"), 0)["item_id"], "m5");
  EXPECT_EQ(text("memories_list_title"), "en:ui.memories.option_evidence (3)");
}

// A navigation pill shows the page at once and then the handler refreshes: the page's rows
// are built once, from the lists already in the window, unless the vault changed meanwhile.
TEST_F(RefreshTest, OpeningAPageBuildsItsRowsOnce) {
  make_vault();
  start_window();
  raise("submit_passphrase", Q_ARG(QString, QString::fromUtf8(kPassphrase)));
  QObject* root = harness_->root();
  QQuickItem* main_column = harness_->find("main_column");
  ASSERT_NE(main_column, nullptr);
  auto go_to = [&](const char* page) {
    // go_to is called on the QML main_column, the same path a navigation pill takes.
    ASSERT_TRUE(QMetaObject::invokeMethod(main_column, "go_to",
                                          Q_ARG(QVariant, QString::fromUtf8(page))));
  };

  // The spies count only changes after the unlock, which already filled the lists.
  QSignalSpy memory_rows(root, SIGNAL(memory_rowsChanged()));
  QSignalSpy recent(root, SIGNAL(recent_memoriesChanged()));
  QSignalSpy artifacts(root, SIGNAL(record_artifactsChanged()));
  go_to("memories");
  EXPECT_EQ(text("active_page"), "memories");
  // The first visit changes no list, since the rows built at unlock still match, yet all four rows
  // are present.
  EXPECT_EQ(memory_rows.count(), 0);
  EXPECT_EQ(recent.count(), 0);
  EXPECT_EQ(artifacts.count(), 0);
  EXPECT_EQ(list("memory_rows").size(), 4);

  // A memory stored behind the window's back shows with the next page change.
  go_to("home");
  // m5 is saved while home is shown, without any callback seeing it.
  ASSERT_TRUE(vault::save_memory(memory("m5", vault::MemoryKind::Evidence,
                                        "2026-03-05T00:00:00+00:00", json("new")))
                  .ok());
  go_to("memories");
  // The next visit to memories rebuilds the rows exactly once, and m5 leads.
  EXPECT_EQ(memory_rows.count(), 1);
  EXPECT_EQ(row(list("memory_rows"), 0)["item_id"], "m5");
  // grab renders the window, so the first delegate exists and shows m5's title.
  harness_->grab();
  EXPECT_EQ(test::text_of(test::find_item(harness_->window()->contentItem(), "row_title")),
            "Title m5");
}

// A refresh with nothing changed leaves the lists as they are; every change of what a list is
// made from (the memories, the filter, the language, a list put there by anyone else, a lock)
// gives the list that a window refreshed from scratch shows.
TEST_F(RefreshTest, ListsFromAnUnchangedListingStayAndEveryChangeOfTheirSourceShows) {
  make_vault();
  start_window();
  raise("submit_passphrase", Q_ARG(QString, QString::fromUtf8(kPassphrase)));
  QObject* root = harness_->root();
  QSignalSpy rows_changed(root, SIGNAL(memory_rowsChanged()));
  QSignalSpy artifacts_changed(root, SIGNAL(record_artifactsChanged()));
  auto navigate = [&] { raise("navigate", Q_ARG(QString, QStringLiteral("memories"))); };
  auto meta_of_first = [&] { return row(list("memory_rows"), 0)["meta"].toString(); };

  navigate();
  navigate();
  // Two navigations with nothing changed emit neither signal.
  EXPECT_EQ(rows_changed.count(), 0);
  EXPECT_EQ(artifacts_changed.count(), 0);
  ASSERT_EQ(list("memory_rows").size(), 4);
  // The first row is m4, the newest memory, an achievement.
  EXPECT_TRUE(meta_of_first().startsWith("en:ui.kind.achievement")) << meta_of_first().toStdString();

  // Rows put there by someone else (the tour's samples) go with the next refresh.
  harness_->set("memory_rows", QVariantList{QVariantMap{{"item_id", "sample"}}});
  harness_->set("record_artifacts", QVariantList{});
  // The next refresh replaces both lists written from outside with the vault's rows: m4 first,
  // four artifacts.
  navigate();
  ASSERT_EQ(list("memory_rows").size(), 4);
  EXPECT_EQ(row(list("memory_rows"), 0)["item_id"], "m4");
  EXPECT_EQ(list("record_artifacts").size(), 4);

  // Another filter.
  raise("filter_memories", Q_ARG(QString, QStringLiteral("evidence")));
  // The evidence filter leaves m1 and m3, a navigate keeps that filter, and "all" brings back all
  // four.
  ASSERT_EQ(list("memory_rows").size(), 2);
  navigate();
  EXPECT_EQ(list("memory_rows").size(), 2);
  raise("filter_memories", Q_ARG(QString, QStringLiteral("all")));
  EXPECT_EQ(list("memory_rows").size(), 4);

  // Another language: the rows' kind labels follow.
  raise("change_locale", Q_ARG(QString, QStringLiteral("de")));
  // After the language change, the next navigate rebuilds the rows with de: keys.
  navigate();
  EXPECT_TRUE(meta_of_first().startsWith("de:ui.kind.achievement")) << meta_of_first().toStdString();

  // A memory file rewritten behind the program's back.
  vault::Memory changed = memory("m4", vault::MemoryKind::Achievement, "2026-03-04T10:00:00+00:00",
                                 json::object());
  changed.title = "Renamed";
  // sealed_write rewrites the memory file directly, bypassing save_memory. The next navigate still
  // shows the new title in both rows and artifacts.
  ASSERT_TRUE(vault::sealed_write(vault::memory_file_name("m4"),
                                  vault::memory_to_json(changed).value())
                  .ok());
  navigate();
  EXPECT_EQ(row(list("memory_rows"), 0)["title"], "Renamed");
  EXPECT_EQ(list("record_artifacts").value(0).toMap()["title"], "Renamed");

  // Locked, a refresh empties the lists; unlocked again, they come back.
  raise("lock_vault");
  // While locked, a full refresh empties both lists. After unlocking, a navigate fills them again.
  refresh_shell_full(shell_);
  EXPECT_TRUE(list("memory_rows").isEmpty());
  EXPECT_TRUE(list("record_artifacts").isEmpty());
  raise("submit_passphrase", Q_ARG(QString, QString::fromUtf8(kPassphrase)));
  navigate();
  EXPECT_EQ(list("memory_rows").size(), 4);
  EXPECT_EQ(list("record_artifacts").size(), 4);
}

TEST_F(RefreshTest, AfterTheVaultIsGoneTheWindowIsAsAtAFirstStart) {
  make_vault();
  start_window();
  raise("submit_passphrase", Q_ARG(QString, QString::fromUtf8(kPassphrase)));
  EXPECT_EQ(text("owner_name"), "ada lovelace");
  raise("destroy_vault");
  // Once the vault is destroyed, the id line is empty rather than starting with "ID: ". The owner
  // is the default, the counters are 0 and needs_vault is set.
  EXPECT_EQ(text("vault_id_line"), "");
  EXPECT_EQ(text("owner_name"), "Vault Owner");
  EXPECT_EQ(text("stat_total"), "0");
  EXPECT_FALSE(harness_->get("vault_unlocked").toBool());
  EXPECT_TRUE(harness_->get("needs_vault").toBool());
  // The inbox lives outside the data folder and stays.
  EXPECT_EQ(text("trust_line"), "en:ui.trust.templateen:ui.trust.state.empty1");
}

class RefreshStoresTest : public test::StoreFixture {
 protected:
  // The store fixture with the marker table and the loaded AppShell window registers no callbacks,
  // so the tests call refresh_shell_full on the harness's shell directly.
  void SetUp() override {
    StoreFixture::SetUp();
    test::install_marker_table();
    harness_ = std::make_unique<test::QmlHarness>("AppShell");
    ASSERT_TRUE(harness_->loaded());
  }
  void TearDown() override {
    // The window goes first, then the i18n table, then the store fixture.
    harness_.reset();
    i18n::reset_i18n_table_for_test();
    StoreFixture::TearDown();
  }
  void set_vault_id(const std::string& id) {
    auto meta = vault::read_vault_meta();
    ASSERT_TRUE(meta.ok());
    // Only the id is replaced, so the created time stays the fixture's.
    meta->vault_id = id;
    ASSERT_TRUE(vault::write_vault_meta(*meta).ok());
  }
  QString text(const char* name) { return harness_->get(name).toString(); }
  std::unique_ptr<test::QmlHarness> harness_;
};

TEST_F(RefreshStoresTest, ShortVaultIdIsCutOnACharacterBoundary) {
  struct Case {
    std::string id;
    std::string shown;
  };
  // The id is cut at 8 bytes without splitting a character. 8 bytes show whole, and 9 are cut to 8
  // plus "...". é straddles the limit, so only 7 bytes stay. "abcdefé" is 6 + 2 = 8 bytes and
  // shows whole.
  const Case cases[] = {{"abcdefgh", "abcdefgh"},
                        {"abcdefghi", "abcdefgh..."},
                        {"abcdefgé", "abcdefg..."},  // é takes bytes 8 and 9
                        {"abcdefé", "abcdefé"}};     // exactly 8 bytes
  for (const Case& c : cases) {
    set_vault_id(c.id);
    refresh_shell_full(harness_->shell());
    EXPECT_EQ(text("vault_id_line").toStdString(),
              "ID: " + c.shown + "  -  Created: 2024-05-01T09:30:00+00:00")
        << c.id;
  }
}

TEST_F(RefreshStoresTest, EachRefreshOpensEveryMemoryOnce) {
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(vault::save_memory(memory("m" + std::to_string(i), vault::MemoryKind::Reflection,
                                          "2026-03-0" + std::to_string(i + 1), json("x")))
                    .ok());
  }
  // This file cannot be read as a memory, so each pass over the memories logs one skip.
  ASSERT_TRUE(write_file_atomic(data() / "memories" / "corrupt.enc", "garbage").ok());
  std::vector<vault::ShareRule> rules(1);
  rules[0].memory_id = "m1";
  ASSERT_TRUE(vault::save_share_rules(rules).ok());
  // The log is cleared so only this refresh's messages count.
  records_.clear();

  refresh_shell_full(harness_->shell());
  int skipped = 0;
  for (const auto& r : records_) skipped += r.message.find("Skip corrupt memory") == 0 ? 1 : 0;
  // One skip message means the refresh opened each memory file once. This holds even though the
  // counters, artifacts and sharing titles all use the memories.
  EXPECT_EQ(skipped, 1);
  EXPECT_EQ(text("stat_total"), "3");
  EXPECT_EQ(harness_->get("record_artifacts").toList().size(), 3);
  // The sharing row takes its title from m1 in the same read.
  EXPECT_EQ(harness_->get("sharing_rules").toList().value(0).toMap()["title"], "Title m1");
}

TEST(InboxContentPreview, FollowsTheRulesInOrder) {
  const std::string long_text(150, 'w');
  struct Case {
    const char* name;
    std::string content;
    std::string preview;
  };
  // Text is trimmed, and 150 characters are cut to 110 plus an ellipsis. A blank or non-text
  // summary passes to the next key. Courses and assertions are counted, even at 0. Category labels
  // join with commas, skipping entries without one, and without any labels the entries are
  // counted. Otherwise the first text wins, alpha before zeta. Numbers, lists, null and objects
  // without text give empty text.
  const Case cases[] = {
      {"text trimmed", R"("  hello  ")", "hello"},
      {"long text cut", "\"" + long_text + "\"", std::string(110, 'w') + "\u2026"},
      {"blank summary passes", R"({"summary": "  ", "description": " desc "})", "desc"},
      {"non-text passes", R"({"summary": 1, "headline": "head"})", "head"},
      {"courses", R"({"courses": [1, 2, 3]})", "3 course(s) evaluated"},
      {"assertions", R"({"assertions": []})", "0 assertion(s) with narrative"},
      {"category labels", R"({"categories": [{"label": "A"}, "x", {"label": "B"}]})", "A, B"},
      {"categories without labels", R"({"categories": [{}, {"label": 1}]})", "2 categories"},
      {"first text by key", R"({"zeta": "last", "alpha": "  first "})", "first"},
      {"nothing", R"({"a": 1, "b": [ "x" ]})", ""},
      {"number", "12", ""},
      {"list", R"(["text"])", ""},
      {"null", "null", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(inbox_content_preview(json::parse(c.content)), c.preview) << c.name;
  }
}

// The whole road through the registered callbacks: a memory stored from the add form shows in
// the list and opens in the detail overlay, which then closes again.
TEST_F(RefreshTest, StoredMemoryListsAndOpensThroughTheRegisteredCallbacks) {
  make_vault();
  start_window();
  raise("submit_passphrase", Q_ARG(QString, QString::fromUtf8(kPassphrase)));
  raise("navigate", Q_ARG(QString, QStringLiteral("memories")));
  // The row count before storing, to compare with after.
  const int before = list("memory_rows").size();

  harness_->set("new_memory_title", "First marathon");
  harness_->set("new_memory_description", "In the rain.");
  harness_->set("new_memory_kind", "achievement");
  // store_memory reads the form fields and refreshes, so the list gains exactly one row.
  raise("store_memory");
  const QVariantList rows = list("memory_rows");
  ASSERT_EQ(rows.size(), before + 1);
  QString id;
  // The new id is found by its title, since the store chooses it.
  for (const auto& r : rows) {
    if (r.toMap().value("title").toString() == "First marathon") id = r.toMap().value("item_id").toString();
  }
  ASSERT_FALSE(id.isEmpty());

  // The snapshot filter must hide the new achievement.
  raise("filter_memories", Q_ARG(QString, QStringLiteral("snapshot")));
  for (const auto& r : list("memory_rows")) EXPECT_NE(r.toMap().value("item_id").toString(), id);

  // Opening fills the detail overlay from the stored memory: title and description.
  raise("open_memory", Q_ARG(QString, id));
  EXPECT_TRUE(harness_->get("detail_open").toBool());
  EXPECT_EQ(text("detail_title"), "First marathon");
  EXPECT_EQ(text("edit_description"), "In the rain.");
  // Closing clears detail_open.
  raise("close_memory_detail");
  EXPECT_FALSE(harness_->get("detail_open").toBool());
}

}  // namespace
}  // namespace kw::ui
