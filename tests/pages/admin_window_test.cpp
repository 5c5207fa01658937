// The settings, activity, feedback and "Remove Me" pages in the program's window over a real
// vault, with the window's callbacks registered as the program registers them: clicks and
// typing as the owner would do them, the files read back, and screenshots in every language.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "app/runtime_controller.h"
#include "app_shell/memories_test_vault.h"
#include "common/files.h"
#include "common/text.h"
#include "i18n/i18n.h"
#include "identity/identity_support.h"
#include "pages/page_support.h"
#include "pages/vault_window.h"
#include "platform/paths.h"
#include "shell/shell_fixture.h"
#include "support/sealed_files.h"
#include "support/test_env.h"
#include "support/text_fit.h"
#include "support/write_protect.h"
#include "ui/app_shell/controller.h"
#include "ui/app_shell/refresh.h"
#include "ui/app_shell/store_views.h"
#include "ui/app_shell/vault_handlers.h"
#include "vault/activity_log.h"
#include "vault/data_files.h"
#include "vault/identity.h"
#include "vault/inbox.h"
#include "vault/memory_store.h"
#include "vault/session_key.h"

namespace kw::test {
namespace {

namespace fs = std::filesystem;

const char* const kLocales[] = {"en", "es", "fr", "de"};

std::string bytes_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The shipped text of a key in a locale.
QString shipped(const std::string& locale, const std::string& key) {
  static const json table = json::parse(bytes_of(source_dir() / "data" / "keepwell_i18n.json"));
  return QString::fromStdString(table.at(locale).at(key).get<std::string>());
}

vault::Memory memory(const std::string& id, vault::MemoryKind kind) {
  vault::Memory m;
  m.id = id;
  m.kind = kind;
  m.title = "Memory " + id;
  m.content = json::object({{"text", "about " + id}});
  m.created_at = "2026-03-01T09:00:00+00:00";
  m.updated_at = "2026-03-01T09:00:00+00:00";
  m.source = "manual";
  return m;
}

class AdminWindow : public VaultWindowTest {
 protected:
  void SetUp() override {
    VaultWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ui::register_shell_callbacks(shell_, context_, controller_);
    open("settings");
  }

  // Scrolls every view around the item that does not show it so that it comes into sight.
  void bring_into_view(QQuickItem* item) {
    for (QQuickItem* p = item->parentItem(); p; p = p->parentItem()) {
      if (!p->inherits("QQuickFlickable")) continue;
      auto* content = p->property("contentItem").value<QQuickItem*>();
      const qreal y = item->mapToItem(content, QPointF(0, 0)).y();
      const qreal top = p->property("contentY").toReal();
      if (y >= top && y + item->height() <= top + p->height()) continue;
      const qreal room = std::max<qreal>(0, p->property("contentHeight").toReal() - p->height());
      p->setProperty("contentY", std::clamp<qreal>(y - 40, 0, room));
    }
    w_.settle();
  }

  // Clicks an element as the owner would: brought into sight first.
  void tap(QQuickItem* item) {
    ASSERT_NE(item, nullptr);
    w_.settle();
    bring_into_view(item);
    w_.h.click(item);
  }
  void tap(const QString& name) {
    w_.settle();
    QQuickItem* item = w_.find(name);
    ASSERT_NE(item, nullptr) << name.toStdString();
    tap(item);
  }

  // Every text of the page in sight fits its element; a screenshot is saved under the name.
  void expect_fits(const QString& page, const QString& shot) {
    w_.settle();
    QQuickItem* item = w_.page(page);
    ASSERT_NE(item, nullptr) << page.toStdString();
    for (const QString& fault : text_fit_faults(item)) ADD_FAILURE() << shot.toStdString() << ": " << fault.toStdString();
    w_.h.save_png(shot);
  }

  void change_language(const char* code) {
    w_.h.set("active_page", "settings");
    tap(QStringLiteral("language_") + code);
  }

  int raised(const std::string& name) const {
    int n = 0;
    for (const auto& c : w_.calls) n += c.name == name ? 1 : 0;
    return n;
  }

  // Data in every list and counter the vault fills, so that a start state must empty them.
  void fill_every_list() {
    const QVariantList row{QVariantMap{{"title", "row"}}};
    for (const char* list : {"recent_memories", "memory_rows", "activity_rows"}) w_.h.set(list, row);
    w_.h.set("stat_total", "7");
  }

  // The window as the first start on an empty data folder shows it: the gate asking for a new
  // vault, on the home page, every list empty and every counter at zero.
  void expect_first_start_window() {
    w_.settle();
    EXPECT_FALSE(w_.h.get("vault_unlocked").toBool());
    EXPECT_TRUE(w_.h.get("needs_vault").toBool());
    EXPECT_TRUE(w_.find("gate_screen")->isVisible());
    EXPECT_NE(w_.find("confirm_field"), nullptr);
    EXPECT_EQ(w_.h.get("active_page").toString(), "home");
    EXPECT_EQ(w_.h.get("runtime_message").toString(), "");
    EXPECT_EQ(w_.h.get("passphrase_input").toString(), "");
    for (const char* list : {"recent_memories", "memory_rows", "activity_rows", "sharing_rules",
                             "record_artifacts"}) {
      EXPECT_TRUE(w_.h.get(list).toList().isEmpty()) << list;
    }
    for (const char* counter : {"stat_total", "stat_achievement", "stat_evidence",
                                "stat_reflection", "stat_aspiration", "stat_snapshot",
                                "stat_connection"}) {
      EXPECT_EQ(w_.h.get(counter).toString(), "0") << counter;
    }
    EXPECT_EQ(w_.h.get("remove_memory_count").toInt(), 0);
    EXPECT_EQ(w_.h.get("activity_count").toInt(), 0);
    EXPECT_EQ(w_.h.get("vault_id_line").toString(), "");
  }

  app::RuntimeControllerRef controller_ = app::RuntimeController::create();
};

TEST_F(AdminWindow, EachLanguageButtonRetranslatesTheWindowAndStoresTheChoice) {
  for (const char* code : {"es", "fr", "de", "en"}) {
    SCOPED_TRACE(code);
    change_language(code);
    auto stored = parse_strict(bytes_of(i18n::runtime_settings_path()));
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ((*stored)["language"], code);
    EXPECT_EQ(text_of(w_.find("page_header_title")), shipped(code, "ui.settings.title"));
    EXPECT_EQ(text_of(w_.find("language_selected_line")),
              shipped(code, "ui.language.selected").replace("{locale}", code));
    EXPECT_EQ(text_of(w_.find("danger_title")), shipped(code, "ui.settings.remove_section"));
    EXPECT_EQ(text_of(w_.find("remove_open_button")), shipped(code, "ui.settings.remove_open"));
    EXPECT_FALSE(w_.find("language_status_line")->opacity() > 0);
    expect_fits("settings", QStringLiteral("admin_settings_%1").arg(code));
    bring_into_view(w_.find("remove_open_button"));
    expect_fits("settings", QStringLiteral("admin_settings_%1_danger").arg(code));
  }
  EXPECT_EQ(raised("change_locale"), 4);
}

TEST_F(AdminWindow, AFailedLanguageSaveShowsItsStatusUntilTheNextSuccess) {
  // The settings file's place is taken by a folder: the language cannot be stored.
  fs::create_directories(i18n::runtime_settings_path() / "blocker");
  change_language("de");
  QQuickItem* status = w_.find("language_status_line");
  EXPECT_EQ(status->opacity(), 1);
  EXPECT_TRUE(text_of(status).startsWith(shipped("en", "ui.language.save_error").section("{", 0, 0)))
      << text_of(status).toStdString();
  EXPECT_EQ(text_of(w_.find("page_header_title")), shipped("en", "ui.settings.title"));
  expect_fits("settings", "admin_settings_save_failed");
  // Leaving the page and coming back still shows it.
  w_.h.set("active_page", "home");
  w_.h.set("active_page", "settings");
  EXPECT_EQ(w_.find("language_status_line")->opacity(), 1);

  fs::remove_all(i18n::runtime_settings_path());
  change_language("fr");
  EXPECT_EQ(w_.find("language_status_line")->opacity(), 0);
}

TEST_F(AdminWindow, RemoveMeButtonOpensThatPageWithoutRaisingAnything) {
  w_.calls.clear();
  tap("remove_open_button");
  EXPECT_EQ(w_.h.get("active_page").toString(), "remove_me");
  EXPECT_NE(w_.page("remove_me"), nullptr);
  EXPECT_EQ(w_.page("settings"), nullptr);
  EXPECT_TRUE(w_.calls.empty());
}

TEST_F(AdminWindow, ActivityTableShowsTheLogNewestFirstAndOneClickClearsIt) {
  ASSERT_TRUE(vault::save_memory(memory("m1", vault::MemoryKind::Evidence)).ok());
  ASSERT_TRUE(vault::append_activity(vault::ActivityAction::ProfileUpdated, "Display name changed").ok());
  tap("nav_pill_activity");
  ASSERT_EQ(w_.h.get("active_page").toString(), "activity");
  const auto log = vault::load_activity();
  ASSERT_TRUE(log.ok());
  ASSERT_GE(log->size(), 2u);
  EXPECT_EQ(text_of(w_.find("page_header_title")),
            shipped("en", "ui.activity.title") + QStringLiteral(" (%1)").arg(log->size()));
  QQuickItem* first = w_.find("activity_row_0");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(text_of(find_item(first, "activity_cell_outcome")), "Profile Updated");
  EXPECT_EQ(text_of(find_item(first, "activity_cell_reference")), "Display name changed");
  EXPECT_EQ(text_of(find_item(first, "activity_cell_source")), "Keepwell");
  EXPECT_EQ(text_of(find_item(first, "activity_cell_time")),
            QString::fromStdString(log->back().timestamp.substr(0, 10)));
  for (const char* code : {"es", "fr", "de", "en"}) {
    change_language(code);
    tap("nav_pill_activity");  // the rows come back with the refresh of the navigation
    ASSERT_NE(w_.find("activity_row_0"), nullptr);
    expect_fits("activity", QStringLiteral("admin_activity_%1").arg(code));
  }

  w_.calls.clear();
  tap("page_header_action");
  EXPECT_EQ(raised("clear_activity"), 1);
  const auto cleared = vault::load_activity();
  ASSERT_TRUE(cleared.ok());
  EXPECT_TRUE(cleared->empty());
  w_.settle();
  EXPECT_EQ(w_.find("activity_row_0"), nullptr);
  EXPECT_TRUE(shown(w_.find("activity_empty_card")));
  EXPECT_EQ(w_.find("page_header_action"), nullptr);
  EXPECT_EQ(text_of(w_.find("page_header_title")), shipped("en", "ui.activity.title") + " (0)");
  w_.h.save_png("admin_activity_cleared");
}

TEST_F(AdminWindow, FeedbackIsTypedSavedAndItsOutcomeShown) {
  w_.h.set("active_page", "feedback");
  const fs::path file = platform::data_dir() / "feedback.json";

  // Spaces only: Save is active, the save is refused in the error colour.
  tap("feedback_message_input");
  w_.h.type_text("   ");
  tap("feedback_save");
  EXPECT_EQ(text_of(w_.find("feedback_status_line")), "Please enter your feedback.");
  EXPECT_EQ(color_of(w_.find("feedback_status_line")), "#D44040");
  EXPECT_FALSE(fs::exists(file));
  // Cancel clears the typed text.
  tap("feedback_cancel");
  EXPECT_EQ(w_.h.get("feedback_message").toString(), "");

  tap("feedback_message_input");
  w_.h.type_text("The tour helped a lot");
  w_.h.key(Qt::Key_Return);
  EXPECT_EQ(raised("submit_feedback"), 1);
  // Typed text survives leaving the page.
  w_.h.set("active_page", "home");
  w_.h.set("active_page", "feedback");
  EXPECT_EQ(text_of(w_.find("feedback_message_input")), "The tour helped a lot");
  tap("feedback_save");
  EXPECT_EQ(raised("submit_feedback"), 2);
  EXPECT_EQ(text_of(w_.find("feedback_status_line")), "Feedback saved. Thank you!");
  EXPECT_EQ(color_of(w_.find("feedback_status_line")), "#4CAF7A");
  EXPECT_EQ(text_of(w_.find("feedback_message_input")), "");
  EXPECT_FALSE(w_.find("feedback_save")->property("active").toBool());
  auto stored = parse_strict(bytes_of(file));
  ASSERT_TRUE(stored.ok());
  ASSERT_EQ(stored->size(), 1u);
  EXPECT_EQ((*stored)[0]["message"], "The tour helped a lot");
  EXPECT_TRUE(w_.h.get("feedback_history").toString().endsWith("\n\nThe tour helped a lot"));

  for (const char* code : {"es", "fr", "de", "en"}) {
    change_language(code);
    tap("nav_pill_feedback");
    expect_fits("feedback", QStringLiteral("admin_feedback_%1").arg(code));
  }
}

TEST_F(AdminWindow, TheFeedbackStatusGoesWithCancelAndWithThePage) {
  const fs::path file = platform::data_dir() / "feedback.json";
  // A folder in the file's place: every save fails.
  fs::create_directories(file / "blocker");
  const std::function<void()> leave_ways[] = {
      [this] { tap("feedback_cancel"); },
      [this] {
        tap("nav_pill_home");
        tap("nav_pill_feedback");
      },
  };
  for (std::size_t way = 0; way < std::size(leave_ways); ++way) {
    SCOPED_TRACE(way);
    tap("nav_pill_feedback");
    tap("feedback_message_input");
    w_.h.type_text("Lost words");
    tap("feedback_save");
    ASSERT_TRUE(text_of(w_.find("feedback_status_line")).startsWith("Save failed"))
        << text_of(w_.find("feedback_status_line")).toStdString();
    ASSERT_TRUE(shown(w_.find("feedback_status_line")));
    leave_ways[way]();
    ASSERT_NE(w_.page("feedback"), nullptr);
    EXPECT_FALSE(shown(w_.find("feedback_status_line")));
    EXPECT_EQ(w_.h.get("feedback_status").toString(), "");
    EXPECT_FALSE(w_.h.get("feedback_status_error").toBool());
    w_.h.set("feedback_message", "");
  }
  EXPECT_TRUE(fs::is_directory(file));
}

TEST_F(AdminWindow, AfterALanguageChangeTheActivityCountAgreesWithItsRows) {
  ASSERT_TRUE(vault::append_activity(vault::ActivityAction::ProfileUpdated, "Display name changed").ok());
  for (const char* code : {"de", "en"}) {
    SCOPED_TRACE(code);
    tap("nav_pill_activity");
    ASSERT_NE(w_.find("activity_row_0"), nullptr);
    change_language(code);
    // Shown without a navigation, as the tour shows its pages.
    w_.h.set("active_page", "activity");
    w_.settle();
    const int rows = static_cast<int>(w_.h.get("activity_rows").toList().size());
    EXPECT_EQ(text_of(w_.find("page_header_title")),
              shipped(code, "ui.activity.title") + QStringLiteral(" (%1)").arg(rows));
    EXPECT_EQ(shown(w_.find("activity_empty_card")), rows == 0);
    EXPECT_EQ(w_.find("page_header_action") != nullptr, rows > 0);
  }
}

// ---- "Remove Me" ------------------------------------------------------------------------------

class RemoveMeWindow : public AdminWindow {
 protected:
  void SetUp() override {
    AdminWindow::SetUp();
    if (HasFatalFailure()) return;
    using K = vault::MemoryKind;
    const std::pair<const char*, K> stored[] = {
        {"a1", K::Achievement}, {"a2", K::Achievement}, {"e1", K::Evidence}, {"r1", K::Reflection},
        {"r2", K::Reflection},  {"r3", K::Reflection},  {"c1", K::Connection}};
    for (const auto& [id, kind] : stored) ASSERT_TRUE(vault::save_memory(memory(id, kind)).ok());
    // The owner's download folder, where backups go.
    fs::create_directories(home_dir() / "Downloads");
    ui::refresh_shell(shell_);
    tap("remove_open_button");
    ASSERT_NE(w_.page("remove_me"), nullptr);
  }

  static std::map<std::string, std::size_t> counts() {
    return vault::count_by_kind(vault::list_memories());
  }
  QString label_of_row(int row) {
    return text_of(find_item(w_.find(QStringLiteral("kind_row_%1").arg(row)), "kind_label"));
  }
  void click_in(const QString& parent, const QString& part) {
    w_.settle();
    QQuickItem* item = find_item(w_.find(parent), part);
    ASSERT_NE(item, nullptr) << parent.toStdString() << "/" << part.toStdString();
    tap(item);
  }
};

TEST_F(RemoveMeWindow, CancelAtEachStepLeavesEverythingAsItWas) {
  const auto before = counts();
  EXPECT_EQ(text_of(w_.find("memory_count_line")),
            "7 " + shipped("en", "ui.remove.step2_memories_label"));
  EXPECT_EQ(label_of_row(2), "Reflection (3)");
  expect_fits("remove_me", "admin_remove_me_idle");

  click_in("kind_row_2", "kind_delete");
  expect_fits("remove_me", "admin_remove_me_kind_armed");
  click_in("kind_row_2", "kind_cancel");
  tap("delete_all_button");
  expect_fits("remove_me", "admin_remove_me_delete_all_armed");
  click_in("delete_all_confirm", "cancel_button");
  tap("destroy_button");
  expect_fits("remove_me", "admin_remove_me_destroy_armed");
  click_in("destroy_confirm", "cancel_button");

  EXPECT_EQ(raised("delete_kind") + raised("delete_all_memories") + raised("destroy_vault"), 0);
  EXPECT_EQ(counts(), before);
  EXPECT_TRUE(vault::vault_exists());
  EXPECT_NE(w_.find("delete_all_button"), nullptr);
  EXPECT_NE(w_.find("destroy_button"), nullptr);
}

TEST_F(RemoveMeWindow, ExportThenDeleteOneKindThenAllThenDestroy) {
  // Export: a file that parses, private, named by the status line.
  tap("export_button");
  QQuickItem* status = w_.find("export_status_line");
  ASSERT_NE(status, nullptr);
  const QString text = text_of(status);
  ASSERT_TRUE(text.startsWith("Backup saved: ")) << text.toStdString();
  EXPECT_EQ(color_of(status), "#4CAF7A");
  const fs::path exported = text.mid(14).toStdString();
  EXPECT_EQ(exported.parent_path(), home_dir() / "Downloads");
  auto doc = parse_strict(bytes_of(exported));
  ASSERT_TRUE(doc.ok());
  EXPECT_EQ(doc->size(), 7u);
  EXPECT_EQ(fs::status(exported).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  // One kind, in two steps: only that kind goes.
  click_in("kind_row_2", "kind_delete");
  click_in("kind_row_2", "kind_confirm");
  EXPECT_EQ(counts(), (std::map<std::string, std::size_t>{{"achievement", 2}, {"evidence", 1}, {"connection", 1}}));
  w_.settle();
  EXPECT_EQ(label_of_row(2), "Reflection (0)");
  EXPECT_EQ(label_of_row(0), "Achievement (2)");
  EXPECT_EQ(text_of(w_.find("memory_count_line")),
            "4 " + shipped("en", "ui.remove.step2_memories_label"));
  EXPECT_EQ(w_.find("kind_confirm"), nullptr) << "every row is idle again";

  // Every memory, in two steps.
  tap("delete_all_button");
  click_in("delete_all_confirm", "confirm_button");
  EXPECT_TRUE(vault::list_memory_files().empty());
  w_.settle();
  EXPECT_EQ(text_of(find_item(w_.find("delete_all_button"), "remove_button_label")),
            shipped("en", "ui.remove.step3_button") + " (0)");

  // The vault, in two steps: its files go and nothing else does.
  const fs::path beside = home_dir() / "notes.txt";
  std::ofstream(beside) << "mine";
  ASSERT_TRUE(vault::ensure_inbox_dir().ok());
  const json item = {{"id", "waiting"},         {"source_app", "Tidemark"},
                     {"title", "Quarterly review"}, {"kind", "evidence"},
                     {"content", "Looks good"},    {"tags", json::array()},
                     {"published_at", "2026-03-03T10:00:00+00:00"}};
  ASSERT_TRUE(write_file_atomic(vault::inbox_dir() / "waiting.json", item.dump()).ok());
  fill_every_list();
  tap("destroy_button");
  click_in("destroy_confirm", "confirm_button");
  EXPECT_FALSE(fs::exists(vault::data_folder()));
  EXPECT_FALSE(vault::is_unlocked());
  EXPECT_EQ(bytes_of(beside), "mine");
  EXPECT_TRUE(fs::exists(vault::inbox_dir() / "waiting.json"));
  // The backup outlives the vault, whole and private, where the status line said.
  auto kept = parse_strict(bytes_of(exported));
  ASSERT_TRUE(kept.ok()) << exported;
  EXPECT_EQ(kept->size(), 7u);
  EXPECT_EQ(fs::status(exported).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  expect_first_start_window();
  w_.h.save_png("admin_remove_me_destroyed_gate");

  // A new vault is made through the gate.
  w_.click("passphrase_field");
  w_.h.type_text("a new start");
  w_.click("confirm_field");
  w_.h.type_text("a new start");
  w_.click("primary_button");
  EXPECT_TRUE(vault::vault_exists());
  EXPECT_TRUE(vault::is_unlocked());
  EXPECT_TRUE(w_.h.get("vault_unlocked").toBool());
  EXPECT_EQ(w_.h.get("runtime_message").toString(), "");
  EXPECT_EQ(w_.h.get("stat_total").toString(), "0");
}

// Memory files renamed and copied by hand: the achievement a1's file is now "a.enc", the
// reflection r1's file has taken a1's old name, and e1 has a copy as a file manager makes one.
// Each memory is acted on through the file it was listed from: its row opens it, the detail's
// Save writes it and nothing else, and the Remove Me page counts and deletes it by its kind.
TEST_F(RemoveMeWindow, MemoryFilesRenamedOrCopiedByHandAreActedOnThroughTheirOwnFiles) {
  const fs::path dir = vault::data_folder() / "memories";
  fs::rename(dir / "a1.enc", dir / "a.enc");
  fs::rename(dir / "r1.enc", dir / "a1.enc");
  fs::copy_file(dir / "e1.enc", dir / "e1 (copy).enc");
  const std::string reflection = bytes_of(dir / "a1.enc");
  const auto files = [&dir] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };

  // Each row opens the memory it shows.
  tap("nav_pill_memories");
  const QVariantList rows = w_.h.get("memory_rows").toList();
  ASSERT_EQ(rows.size(), 8);
  int renamed_row = -1;
  for (int i = 0; i < rows.size(); ++i) {
    const QString title = rows[i].toMap().value("title").toString();
    SCOPED_TRACE(title.toStdString());
    if (title == "Memory a1") renamed_row = i;
    tap(QStringLiteral("memory_row_%1").arg(i));
    ASSERT_TRUE(w_.h.get("detail_open").toBool());
    EXPECT_EQ(w_.h.get("detail_title").toString(), title);
    tap("detail_close_button");
  }

  // Save writes the file the detail was opened from, and only that file.
  ASSERT_GE(renamed_row, 0);
  tap(QStringLiteral("memory_row_%1").arg(renamed_row));
  w_.h.set("edit_title", "Memory a1, renamed");
  tap("save_button");
  EXPECT_EQ(w_.h.get("detail_status").toString(), "Saved.");
  tap("detail_close_button");
  EXPECT_EQ(files(), (std::vector<std::string>{"a.enc", "a1.enc", "a2.enc", "c1.enc", "e1 (copy).enc",
                                               "e1.enc", "r2.enc", "r3.enc"}));
  EXPECT_EQ(vault::load_memory("a")->title, "Memory a1, renamed");
  EXPECT_EQ(bytes_of(dir / "a1.enc"), reflection);

  // The page counts each file as the memory it holds; a kind's deletion takes those files.
  tap("nav_pill_settings");
  tap("remove_open_button");
  EXPECT_EQ(label_of_row(0), "Achievement (2)");
  EXPECT_EQ(label_of_row(1), "Evidence (2)");
  EXPECT_EQ(label_of_row(2), "Reflection (3)");
  click_in("kind_row_0", "kind_delete");
  click_in("kind_row_0", "kind_confirm");
  EXPECT_EQ(bytes_of(dir / "a1.enc"), reflection);
  click_in("kind_row_1", "kind_delete");
  click_in("kind_row_1", "kind_confirm");
  EXPECT_EQ(files(), (std::vector<std::string>{"a1.enc", "c1.enc", "r2.enc", "r3.enc"}));
  w_.settle();
  EXPECT_EQ(label_of_row(0), "Achievement (0)");
  EXPECT_EQ(label_of_row(1), "Evidence (0)");
  EXPECT_EQ(label_of_row(2), "Reflection (3)");
  auto log = vault::load_activity();
  ASSERT_TRUE(log.ok());
  ASSERT_GE(log->size(), 2u);
  EXPECT_EQ((*log)[log->size() - 2].detail, "Bulk deleted 2 achievement memories");
  EXPECT_EQ(log->back().detail, "Bulk deleted 2 evidence memories");
}

// Delete All removes exactly the memories the page counts, the files that open under the vault's
// key: the owner's plain notes and a link to a file elsewhere, named like memory files, stay; so
// do the other files of a folder the memories folder is a link to.
TEST_F(RemoveMeWindow, DeleteAllRemovesTheMemoriesThePageCountsAndNothingElse) {
  const fs::path dir = vault::data_folder() / "memories";
  const fs::path archive = home_dir() / "Archive";
  fs::create_directories(archive);
  std::ofstream(archive / "photos-backup.enc") << "photos";
  const struct {
    const char* what;
    std::function<void()> lay_out;
    std::vector<fs::path> owners_files;
    int count;
  } layouts[] = {
      {"the owner's files among the memories",
       [&] {
         std::ofstream(dir / "notes.enc") << "my notes";
         fs::create_symlink(archive / "photos-backup.enc", dir / "photos.enc");
       },
       {dir / "notes.enc", dir / "photos.enc"}, 7},
      {"the memories folder a link to the owner's folder",
       [&] {
         fs::remove_all(dir);
         fs::create_directory_symlink(archive, dir);
         for (const char* id : {"x1", "x2", "x3"}) {
           ASSERT_TRUE(vault::save_memory(memory(id, vault::MemoryKind::Snapshot)).ok());
         }
       },
       {}, 3},
  };
  for (const auto& layout : layouts) {
    SCOPED_TRACE(layout.what);
    layout.lay_out();
    std::vector<fs::path> kept = layout.owners_files;
    kept.push_back(archive / "photos-backup.enc");
    std::map<fs::path, std::string> before;
    for (const fs::path& p : kept) before[p] = bytes_of(p);
    ui::refresh_shell(shell_);
    w_.settle();
    const QString count = QStringLiteral(" (%1)").arg(layout.count);
    EXPECT_EQ(text_of(find_item(w_.find("delete_all_button"), "remove_button_label")),
              shipped("en", "ui.remove.step3_button") + count);

    tap("delete_all_button");
    click_in("delete_all_confirm", "confirm_button");
    EXPECT_TRUE(vault::list_memories().empty());
    for (const fs::path& p : kept) EXPECT_EQ(bytes_of(p), before[p]) << p;
    auto log = vault::load_activity();
    ASSERT_TRUE(log.ok());
    EXPECT_EQ(log->back().detail, "Deleted all " + std::to_string(layout.count) + " memories");
    EXPECT_EQ(w_.h.get("delete_all_status").toString(), "");
    w_.settle();
    EXPECT_EQ(text_of(find_item(w_.find("delete_all_button"), "remove_button_label")),
              shipped("en", "ui.remove.step3_button") + " (0)");
  }
}

// Wherever the vault wrote its memory files, through a memories folder that is a link to the
// owner's folder too, they are the vault's, and so is a copy that no longer opens: every file
// sealed with the vault's salt goes with a destroy, and nothing else does. A new vault is then
// made in the window; while another vault's file is in its way, the gate names the folder, the
// file and how many there are.
TEST_F(RemoveMeWindow, DestroyLeavesNoFileSealedWithTheVaultsSaltAndNothingElse) {
  const fs::path dir = vault::data_folder() / "memories";
  const fs::path archive = home_dir() / "Archive";
  fs::create_directories(archive);
  std::ofstream(archive / "photos-backup.enc") << "photos";
  fs::remove_all(dir);
  fs::create_directory_symlink(archive, dir);
  for (const char* id : {"x1", "x2", "x3"}) {
    ASSERT_TRUE(vault::save_memory(memory(id, vault::MemoryKind::Snapshot)).ok());
  }
  std::ofstream(archive / "x1-copy.enc", std::ios::binary)
      << with_one_ciphertext_character_changed(bytes_of(archive / "x1.enc"));
  const std::string salt = vault::read_vault_meta()->salt;
  const std::vector<fs::path> sealed = files_sealed_with(home_dir(), salt);
  EXPECT_NE(std::find(sealed.begin(), sealed.end(), archive / "x1-copy.enc"), sealed.end());
  EXPECT_GE(sealed.size(), 6u) << "the proof, the profile, the log and the memory files";
  ui::refresh_shell(shell_);

  tap("destroy_button");
  click_in("destroy_confirm", "confirm_button");
  expect_first_start_window();
  EXPECT_EQ(files_sealed_with(home_dir(), salt), std::vector<fs::path>{});
  EXPECT_EQ(bytes_of(archive / "photos-backup.enc"), "photos");
  EXPECT_EQ(fs::read_symlink(dir), archive) << "the owner's link stays";

  // Another vault's memory file in the way: the gate says which, where, and what to do, and
  // names the file whole.
  const char kOldName[] = "mem_1700000000001_123456.enc";
  const std::uint8_t raw[vault::VaultKey::kSize] = {7, 7, 7};
  auto other = vault::encrypt_envelope(vault::VaultKey(raw), "{}", vault::Bytes(16, 1));
  ASSERT_TRUE(other.ok());
  std::ofstream(archive / kOldName) << vault::envelope_to_json(*other);
  const auto create = [&] {
    w_.click("passphrase_field");
    w_.h.type_text("a new start");
    w_.click("confirm_field");
    w_.h.type_text("a new start");
    w_.click("primary_button");
    w_.settle();
  };
  // The first try with the keyboard alone: Tab from input to input to the button, Space.
  w_.click("passphrase_field");
  w_.h.type_text("a new start");
  w_.h.key(Qt::Key_Tab);
  w_.h.type_text("a new start");
  w_.h.key(Qt::Key_Tab);
  w_.h.key(Qt::Key_Space);
  w_.settle();
  EXPECT_FALSE(vault::vault_exists());
  const QString refused = shipped("en", "runtime.create.leftover_files")
                              .replace("{folder}", QString::fromStdString(bounded_tail(
                                                       vault::data_folder().string(),
                                                       vault::kShownPathChars)))
                              .replace("{files}", QString("memories/") + kOldName)
                              .replace("{count}", "1");
  EXPECT_EQ(w_.h.get("runtime_message").toString(), refused);
  for (const QString& fault : text_fit_faults(w_.find("gate_screen"))) {
    ADD_FAILURE() << fault.toStdString();
  }
  w_.h.save_png("admin_gate_another_vaults_file");

  fs::rename(archive / kOldName, home_dir() / kOldName);
  create();
  EXPECT_TRUE(vault::vault_exists());
  EXPECT_TRUE(vault::is_unlocked());
  EXPECT_EQ(w_.h.get("runtime_message").toString(), "");
  EXPECT_EQ(bytes_of(archive / "photos-backup.enc"), "photos");
}

TEST_F(RemoveMeWindow, AFailedDestroyShowsItsErrorOnThePage) {
  {
    // Nothing can be moved out of the data folder: the vault stays whole and the page says so.
    Unremovable guard(vault::data_folder());
    if (!guard.active()) GTEST_SKIP() << guard.why_not();
    tap("destroy_button");
    click_in("destroy_confirm", "confirm_button");
  }
  QQuickItem* line = w_.find("destroy_status_line");
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(text_of(line).startsWith("Destroy failed: ")) << text_of(line).toStdString();
  EXPECT_TRUE(vault::is_unlocked());
  EXPECT_TRUE(vault::vault_exists());
  EXPECT_EQ(w_.h.get("active_page").toString(), "remove_me");
  EXPECT_TRUE(w_.h.get("vault_unlocked").toBool());
  expect_fits("remove_me", "admin_remove_me_destroy_failed");

  // A later destroy that succeeds takes the error away and shows the start.
  tap("destroy_button");
  click_in("destroy_confirm", "confirm_button");
  EXPECT_FALSE(fs::exists(vault::data_folder()));
  EXPECT_EQ(w_.h.get("destroy_status").toString(), "");
  expect_first_start_window();
}

TEST_F(RemoveMeWindow, EveryLanguageFitsIdleAndArmed) {
  tap("export_button");
  for (const char* code : kLocales) {
    SCOPED_TRACE(code);
    change_language(code);
    w_.h.set("active_page", "remove_me");
    tap("export_button");
    EXPECT_EQ(text_of(find_item(w_.find("export_button"), "remove_button_label")),
              shipped(code, "ui.remove.step1_button"));
    expect_fits("remove_me", QStringLiteral("admin_remove_me_%1").arg(code));
    click_in("kind_row_0", "kind_delete");
    tap("delete_all_button");
    tap("destroy_button");
    expect_fits("remove_me", QStringLiteral("admin_remove_me_%1_armed").arg(code));
    // What a bulk deletion could not remove, in its step.
    const QString failed = shipped(code, "ui.remove.delete_failed")
                               .replace("{count}", "2")
                               .replace("{cause}", "Delete error: Permission denied (os error 13)");
    w_.h.set("delete_kind_status", failed);
    w_.h.set("delete_all_status", failed);
    expect_fits("remove_me", QStringLiteral("admin_remove_me_%1_delete_failed").arg(code));
    EXPECT_EQ(text_of(w_.find("delete_all_status_line")), failed);
    w_.h.set("delete_kind_status", QString());
    w_.h.set("delete_all_status", QString());
    // The label already asks: the question does not ask twice.
    const QString confirm = shipped(code, "ui.remove.confirm_label");
    EXPECT_EQ(text_of(find_item(w_.find("destroy_confirm"), "confirm_question")),
              QStringLiteral("\u2620 Absolutely irreversible. ") + confirm);
    for (const char* row : {"kind_row_0", "delete_all_confirm", "destroy_confirm"}) {
      for (const char* part : {"kind_confirm", "kind_cancel", "confirm_button", "cancel_button"}) {
        QQuickItem* button = find_item(w_.find(row), part);
        if (!button) continue;
        QQuickItem* label = find_item(button, "remove_button_label");
        ASSERT_NE(label, nullptr);
        EXPECT_LE(label->implicitWidth(), button->width() - 8) << row << "/" << part;
      }
    }
  }
}

}  // namespace
}  // namespace kw::test
