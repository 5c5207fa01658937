// The store handlers driven through a loaded AppShell, raised by its own callbacks the way the
// window raises them.
#include <gtest/gtest.h>

#include <QMetaObject>
#include <QVariantList>
#include <QVariantMap>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/fault_point.h"
#include "common/files.h"
#include "i18n/i18n.h"
#include "app_shell/memories_test_vault.h"
#include "support/qml_harness.h"
#include "support/test_env.h"
#include "ui/app_shell/activity_clear.h"
#include "ui/app_shell/app_shell.h"
#include "ui/app_shell/memory_delete.h"
#include "ui/app_shell/memory_detail_screen.h"
#include "ui/app_shell/refresh.h"
#include "ui/app_shell/remove_me_screen.h"
#include "ui/app_shell/sharing_toggle.h"
#include "ui/app_shell/store_views.h"
#include "vault/activity_log.h"
#include "vault/memory_store.h"
#include "vault/sharing.h"
#include "vault/stores_fixture.h"

namespace kw::ui {
namespace {

namespace fs = std::filesystem;

// Makes one removal fail: when the `countdown`-th file is about to be removed, the file at
// `victim` (the one about to go) is replaced by a folder, so its removal fails as the removal of
// a file the program may not remove fails.
struct FailingRemoval {
  // These are static because fault_point_hook takes a plain function, which cannot capture. A
  // second instance would therefore overwrite the first one's target.
  static inline int countdown = 0;
  static inline fs::path victim;
  static void hook(const char* where) {
    // Every other fault point, and every removal before the nth one, passes untouched. The
    // countdown reaches zero exactly once, at the nth removal.
    if (std::string_view(where) != "file about to be removed" || --countdown != 0) return;
    fs::remove(victim);
    // With a folder that has a child sitting where the file was, the removal that follows fails;
    // the tests expect that failure as EISDIR.
    fs::create_directories(victim / "inner");
  }
  FailingRemoval(fs::path file, int nth) {
    victim = std::move(file);
    countdown = nth;
    fault_point_hook = &hook;
  }
  // Unhooking when the scope ends keeps later removals working, both in this test and in later
  // tests.
  ~FailingRemoval() { fault_point_hook = nullptr; }
};

// The content is an empty object and the timestamps are fixed, so only the id and the kind differ
// between memories.
vault::Memory make_memory(std::string id, vault::MemoryKind kind) {
  vault::Memory m;
  m.id = std::move(id);
  m.kind = kind;
  m.title = "T " + m.id;
  m.content = json::object();
  m.created_at = "2024-05-01T09:30:00+00:00";
  m.updated_at = "2024-05-01T09:30:00+00:00";
  m.source = "manual";
  return m;
}

class StoreHandlersTest : public test::StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    // Any name error the shell reports fails the test. The previous handler is kept so TearDown
    // can restore it.
    previous_names_ = set_name_error_handler(
        [](const QString& message) { ADD_FAILURE() << message.toStdString(); });
    harness_ = std::make_unique<test::QmlHarness>("AppShell");
    ASSERT_TRUE(harness_->loaded());
    shell_ = AppShell(harness_->root());
    previous_refresh_ = set_refresh_hook([this](const AppShell&) { ++refreshes_; });
    // Builds the sharing view from the stored rules, with their level names and counts per level.
    // A failed load, for example on a locked vault, gives an empty view. sharing_builds_ counts
    // how often a handler rebuilds the view.
    previous_sharing_ = set_sharing_view_builder([this] {
      ++sharing_builds_;
      auto rules = vault::load_share_rules();
      SharingView view;
      for (const auto& r : rules.ok() ? *rules : std::vector<vault::ShareRule>{}) {
        view.rows.append(QVariantMap{{"id", QString::fromStdString(r.memory_id)},
                                     {"level", QString::fromUtf8(vault::level_name(r.level).data())}});
        if (r.level == vault::ShareLevel::Private) ++view.private_count;
        if (r.level == vault::ShareLevel::Shared) ++view.shared_count;
        if (r.level == vault::ShareLevel::Revoked) ++view.revoked_count;
      }
      return view;
    });
    // Records each filter a handler asks for. Builds item_id-only rows for the memories whose kind
    // name equals the filter, or for all memories when the filter is all. The title reads "filter
    // (count)", for example "evidence (1)".
    previous_list_ = set_memory_list_view_builder([this](const QString& filter) {
      filters_seen_.push_back(filter);
      MemoryListView view;
      for (const auto& m : vault::list_memories()) {
        if (filter == "all" || filter == QString::fromUtf8(vault::kind_name(m.kind).data())) {
          view.rows.append(QVariantMap{{"item_id", QString::fromStdString(m.id)}});
        }
      }
      view.title = QStringLiteral("%1 (%2)").arg(filter).arg(view.rows.size());
      return view;
    });
    // The callbacks are connected the way the application registers them.
    shell_.on("export_memories", [this](const QVariantList&) { on_export_memories(shell_); });
    // The row index arrives as the callback's first argument.
    shell_.on("delete_kind", [this](const QVariantList& a) { on_delete_kind(shell_, a.at(0).toInt()); });
    shell_.on("delete_all_memories", [this](const QVariantList&) { on_delete_all_memories(shell_); });
    shell_.on("delete_memory", [this](const QVariantList&) { on_delete_memory(shell_); });
    shell_.on("toggle_share", [this](const QVariantList& a) { on_toggle_share(shell_, a.at(0).toInt()); });
    shell_.on("clear_activity", [this](const QVariantList&) { on_clear_activity(shell_); });
  }

  void TearDown() override {
    // Each replaced hook is put back so that later tests see the defaults. The window is destroyed
    // before the name handler is restored.
    set_memory_list_view_builder(previous_list_);
    set_sharing_view_builder(previous_sharing_);
    set_refresh_hook(previous_refresh_);
    harness_.reset();
    set_name_error_handler(previous_names_);
    i18n::reset_i18n_table_for_test();
    StoreFixture::TearDown();
  }

  // Raises a root callback as the window does.
  void raise(const char* callback) {
    // The ASSERT makes an unknown callback name or argument type fail the test instead of being
    // ignored.
    ASSERT_TRUE(QMetaObject::invokeMethod(harness_->root(), callback));
  }
  void raise(const char* callback, int row) {
    ASSERT_TRUE(QMetaObject::invokeMethod(harness_->root(), callback, Q_ARG(int, row)));
  }

  std::string last_activity() {
    auto log = vault::load_activity();
    return log.ok() && !log->empty() ? log->back().detail : std::string("<none>");
  }

  std::unique_ptr<test::QmlHarness> harness_;
  AppShell shell_;
  int refreshes_ = 0;
  int sharing_builds_ = 0;
  std::vector<QString> filters_seen_;
  NameErrorHandler previous_names_;
  RefreshHook previous_refresh_;
  SharingViewBuilder previous_sharing_;
  MemoryListViewBuilder previous_list_;
};

TEST_F(StoreHandlersTest, ExportShowsItsOutcomeWithoutARefresh) {
  // Even while locked, the export finishes with an error status and marks itself done.
  lock();
  raise("export_memories");
  EXPECT_EQ(shell_.get_text("export_status"),
            QString::fromUtf8("Export failed: Vault is locked \u2014 unlock first"));
  EXPECT_TRUE(shell_.get_bool("export_error"));
  EXPECT_TRUE(shell_.get_bool("export_done"));

  unlock();
  // export_done is cleared so that the next raise has to set it again.
  shell_.set("export_done", false);
  ASSERT_TRUE(vault::save_memory(make_memory("m1", vault::MemoryKind::Evidence)).ok());
  raise("export_memories");
  const QString status = shell_.get_text("export_status");
  ASSERT_TRUE(status.startsWith("Backup saved: ")) << status.toStdString();
  // 14 is the length of "Backup saved: ", so what remains is the written path.
  const fs::path written = status.mid(14).toStdString();
  // No download folder in this home: the backup lands in the home folder itself.
  EXPECT_EQ(written.parent_path(), test::home_dir());
  EXPECT_EQ(written.filename().string().rfind("keepwell_export_", 0), 0u);
  // The backup contains the saved memory's id in its text.
  EXPECT_NE(file_bytes(written).find("\"id\": \"m1\""), std::string::npos);
  EXPECT_FALSE(shell_.get_bool("export_error"));
  EXPECT_TRUE(shell_.get_bool("export_done"));
  EXPECT_EQ(refreshes_, 0);
}

TEST_F(StoreHandlersTest, BulkDeletionsRefreshExceptForRowsOutsideTheKindList) {
  ASSERT_TRUE(vault::save_memory(make_memory("e1", vault::MemoryKind::Evidence)).ok());
  ASSERT_TRUE(vault::save_memory(make_memory("s1", vault::MemoryKind::Snapshot)).ok());
  // Rows -1 and 6 fall outside the kind rows 0 to 5 and are ignored, with no refresh.
  raise("delete_kind", -1);
  raise("delete_kind", 6);
  EXPECT_EQ(refreshes_, 0);
  EXPECT_EQ(vault::list_memory_files().size(), 2u);

  // Row 1 is evidence, so only e1 goes and the activity entry counts one memory.
  raise("delete_kind", 1);
  EXPECT_EQ(refreshes_, 1);
  EXPECT_EQ(vault::list_memory_files(), std::vector<std::string>{"s1.enc"});
  EXPECT_EQ(last_activity(), "Bulk deleted 1 evidence memories");

  // Locked, nothing is listed: nothing goes and nothing is recorded.
  lock();
  // While locked, the handler still refreshes, but it lists no files, so it deletes and records
  // nothing.
  raise("delete_all_memories");
  EXPECT_EQ(refreshes_, 2);
  EXPECT_EQ(vault::list_memory_files(), std::vector<std::string>{"s1.enc"});
  unlock();
  EXPECT_EQ(last_activity(), "Bulk deleted 1 evidence memories") << "locked: no entry";
  raise("delete_all_memories");
  EXPECT_EQ(refreshes_, 3);
  EXPECT_TRUE(vault::list_memory_files().empty());
  EXPECT_EQ(last_activity(), "Deleted all 1 memories");
}

// A memory file that cannot be removed keeps neither the rest from going nor the page from
// saying so, and what went is recorded; a later pass that removes everything empties the line.
TEST_F(StoreHandlersTest, BulkDeletionsGoOnPastAFileThatCannotBeRemovedAndSaySo) {
  struct Case {
    const char* name;
    std::function<void()> raise;
    const char* status;
    const char* entry;  // the activity entry of the pass with one failure
  };
  // Each case names the status property it writes and the activity entry expected when one of the
  // six removals fails.
  const std::vector<Case> cases = {
      {"delete all", [this] { raise("delete_all_memories"); }, "delete_all_status",
       "Deleted 5 of all 6 memories"},
      {"delete by kind", [this] { raise("delete_kind", 1); }, "delete_kind_status",
       "Bulk deleted 5 of 6 evidence memories"},
  };
  test::use_shipped_texts();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder is rebuilt on each pass, so both cases start from the same six files.
    fs::remove_all(data() / "memories");
    fs::create_directories(data() / "memories");
    for (int i = 0; i < 6; ++i) {
      ASSERT_TRUE(vault::save_memory(make_memory("m" + std::to_string(i),
                                                 vault::MemoryKind::Evidence)).ok());
    }
    // Both deletions meet the memory files in the listing's order.
    const std::vector<std::string> order = vault::vault_memory_files();
    ASSERT_EQ(order.size(), 6u);
    // records_ is cleared so that only this pass's warnings are counted.
    records_.clear();
    {
      // The third removal in listing order is order[2], so that file is the one turned into a
      // folder.
      FailingRemoval failing(data() / "memories" / order[2], 3);
      c.raise();
    }
    EXPECT_EQ(vault::list_memory_files(), std::vector<std::string>{order[2]});
    EXPECT_EQ(shell_.get_text(c.status).toStdString(),
              "Could not delete 1 of the memories: Delete error: " + os_error_text(EISDIR));
    EXPECT_EQ(last_activity(), c.entry);
    std::vector<std::string> warns;
    // Exactly one warning under the remove-me log target shows that the failure was logged once,
    // not once per file.
    for (const auto& r : records_at(log::Level::Warn)) {
      if (r.target == kRemoveMeLogTarget) warns.push_back(r.message);
    }
    ASSERT_EQ(warns.size(), 1u);
    EXPECT_NE(warns[0].find("failed: Delete error: "), std::string::npos) << warns[0];

    // What was in the way is gone: the next pass removes everything and empties the line.
    fs::remove_all(data() / "memories" / order[2]);
    ASSERT_TRUE(vault::save_memory(make_memory("again", vault::MemoryKind::Evidence)).ok());
    c.raise();
    EXPECT_TRUE(vault::list_memory_files().empty());
    // A pass with no failures clears the status line.
    EXPECT_EQ(shell_.get_text(c.status), QString());
  }
}

TEST_F(StoreHandlersTest, DeletingTheOpenMemoryClosesTheOverlayOrShowsWhy) {
  ASSERT_TRUE(vault::save_memory(make_memory("keep", vault::MemoryKind::Evidence)).ok());
  ASSERT_TRUE(vault::save_memory(make_memory("gone", vault::MemoryKind::Evidence)).ok());
  // sentinel.enc sits in the data folder, one level above the memories, to catch an id that climbs
  // out with "..".
  ASSERT_TRUE(write_file_atomic(data() / "sentinel.enc", "keep").ok());
  // A successful delete must rebuild the list with the filter set here.
  shell_.set("memories_filter", QStringLiteral("evidence"));
  shell_.set("detail_open", true);

  // No id: nothing at all.
  shell_.set("detail_id", QString());
  shell_.set("detail_confirm_delete", true);
  raise("delete_memory");
  EXPECT_TRUE(shell_.get_bool("detail_confirm_delete"));
  EXPECT_TRUE(filters_seen_.empty());

  struct Case {
    QString id;
    QString status_start;
  };
  for (const Case& c : {Case{"ghost", "Delete failed: Memory not found: ghost"},
                        Case{"../sentinel", "Delete failed: Invalid memory id \"../sentinel\""}}) {
    SCOPED_TRACE(c.id.toStdString());
    shell_.set("detail_id", c.id);
    shell_.set("detail_confirm_delete", true);
    shell_.set("detail_status_visible", false);
    raise("delete_memory");
    EXPECT_TRUE(shell_.get_text("detail_status").startsWith(c.status_start))
        << shell_.get_text("detail_status").toStdString();
    EXPECT_TRUE(shell_.get_bool("detail_status_visible"));
    EXPECT_FALSE(shell_.get_bool("detail_confirm_delete"));
    EXPECT_TRUE(shell_.get_bool("detail_open"));
  }
  // The path-like id never reached the sentinel.
  EXPECT_EQ(file_bytes(data() / "sentinel.enc"), "keep");
  EXPECT_TRUE(filters_seen_.empty());

  // The memory the overlay opened goes.
  on_open_memory(shell_, QStringLiteral("gone"));
  ASSERT_EQ(shell_.get_text("detail_id"), "gone");
  shell_.set("detail_confirm_delete", true);
  // A stale heading proves that the list title is rebuilt from the builder after the delete.
  shell_.set("memories_list_title", QStringLiteral("stale"));
  raise("delete_memory");
  EXPECT_FALSE(shell_.get_bool("detail_open"));
  EXPECT_FALSE(shell_.get_bool("detail_confirm_delete"));
  // The list is rebuilt exactly once, with the active filter, instead of a full refresh.
  EXPECT_EQ(filters_seen_, std::vector<QString>{"evidence"});
  EXPECT_EQ(shell_.get_text("memories_list_title"), "evidence (1)");
  const QVariantList rows = shell_.get("memory_rows").toList();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].toMap().value("item_id").toString(), "keep");
  EXPECT_EQ(last_activity(), "Deleted memory: gone");
  EXPECT_EQ(refreshes_, 0) << "no full refresh";
}

TEST_F(StoreHandlersTest, ToggleSetsTheSharingRowsAndCountersOrOnlyWritesItsLine) {
  vault::ShareRule a{"A", vault::ShareLevel::Private, {}, std::nullopt, "u", ""};
  vault::ShareRule b{"B", vault::ShareLevel::Shared, {}, std::nullopt, "u", ""};
  ASSERT_TRUE(vault::save_share_rules({a, b}).ok());

  // Toggling row 0 moves A from private to shared. Afterwards B is listed first, and both rules
  // count as shared.
  raise("toggle_share", 0);
  const QVariantList rows = shell_.get("sharing_rules").toList();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].toMap().value("id").toString(), "B");
  EXPECT_EQ(rows[1].toMap().value("id").toString(), "A");
  EXPECT_EQ(rows[1].toMap().value("level").toString(), "shared");
  EXPECT_EQ(shell_.get_int("sharing_private_count"), 0);
  EXPECT_EQ(shell_.get_int("sharing_shared_count"), 2);
  EXPECT_EQ(shell_.get_int("sharing_revoked_count"), 0);
  EXPECT_EQ(refreshes_, 0);

  // An out-of-range index only writes to stderr: the view is not rebuilt, and the rows stay as
  // they were.
  testing::internal::CaptureStderr();
  raise("toggle_share", 5);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[sharing] toggle: index 5 out of bounds\n");
  EXPECT_EQ(sharing_builds_, 1);
  EXPECT_EQ(shell_.get("sharing_rules").toList().size(), 2);
}

TEST_F(StoreHandlersTest, ClearingTheLogRefreshesOnlyWhenItWorked) {
  // An entry is logged first, so a successful clear has something to empty.
  ASSERT_TRUE(vault::append_activity(vault::ActivityAction::VaultUnlocked, "x").ok());
  lock();
  // While locked, the failure is reported on stderr and no refresh follows.
  testing::internal::CaptureStderr();
  raise("clear_activity");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[activity] clear failed: Vault is locked\n");
  EXPECT_EQ(refreshes_, 0);

  unlock();
  raise("clear_activity");
  EXPECT_EQ(refreshes_, 1);
  auto log = vault::load_activity();
  ASSERT_TRUE(log.ok()) << log.error();
  EXPECT_TRUE(log->empty());
}

TEST_F(StoreHandlersTest, HandlersFinishTheirFileWorkAfterTheWindowIsGone) {
  ASSERT_TRUE(vault::save_memory(make_memory("m1", vault::MemoryKind::Snapshot)).ok());
  // The copy keeps the handle after the window is gone, and handlers given it must still do their
  // file work.
  const AppShell shell = shell_;
  harness_.reset();
  ASSERT_FALSE(shell.alive());
  on_export_memories(shell);
  // Row 4 is snapshot, the kind of m1, so the vault ends up with no memory files.
  on_delete_kind(shell, 4);
  EXPECT_TRUE(vault::list_memory_files().empty());
  bool exported = false;
  for (const auto& e : fs::directory_iterator(test::home_dir())) {
    exported |= e.path().filename().string().rfind("keepwell_export_", 0) == 0;
  }
  EXPECT_TRUE(exported);
  // A window that is gone gets no refresh.
  EXPECT_EQ(refreshes_, 0);
}

}  // namespace
}  // namespace kw::ui
