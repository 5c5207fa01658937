// The memory detail handlers on a loaded window over a small unlocked vault, raised the way the
// window raises them: opening (a memory that loads and one that does not), saving, the two-step
// delete, closing, and a memory that disappears while it is open. Ends with a frame of each of
// the six content views.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <QMetaObject>
#include <QRegularExpression>
#include <QStringList>

#include "common/files.h"
#include "i18n/i18n.h"
#include "shell/shell_fixture.h"
#include "support/test_env.h"
#include "ui/app_shell/app_shell.h"
#include "ui/app_shell/memory_delete.h"
#include "ui/app_shell/memory_detail_screen.h"
#include "ui/app_shell/shell_helpers.h"
#include "vault/memory_store.h"
#include "vault/stores_fixture.h"

namespace kw::ui {
namespace {

namespace fs = std::filesystem;

constexpr char kSavedAt[] = "2026-03-04T05:06:07.250+00:00";

TimePoint saved_at() {
  using namespace std::chrono;
  return TimePoint(sys_days(year(2026) / 3 / 4) + hours(5) + minutes(6) + seconds(7) + milliseconds(250));
}

vault::Memory memory(std::string id, vault::MemoryKind kind, const char* content_json) {
  vault::Memory m;
  m.id = std::move(id);
  m.kind = kind;
  m.title = "Title of " + m.id;
  m.content = json::parse(content_json);
  m.created_at = "2024-05-01T09:30:00.5+00:00";
  m.updated_at = "2024-05-02T10:00:00+00:00";
  m.tags = {"alpha", "beta"};
  m.source = "import";
  return m;
}

class DetailHandlersTest : public test::StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    // The translation table, so the kind line is the English kind name.
    fs::create_directory_symlink(test::source_dir() / "data", test::work_dir() / "data");
    i18n::reset_i18n_table_for_test();
    w_ = std::make_unique<test::ShellWindow>();
    ASSERT_TRUE(w_->h.loaded()) << w_->h.errors().toStdString();
    shell_ = w_->h.shell();
    // Connected the way the application registers them.
    shell_.on("open_memory", [this](const QVariantList& a) { on_open_memory(shell_, a.value(0).toString()); });
    shell_.on("save_memory_detail", [this](const QVariantList&) { on_save_memory_detail(shell_, saved_at); });
    shell_.on("ask_delete_memory", [this](const QVariantList&) { on_ask_delete_memory(shell_); });
    shell_.on("close_memory_detail", [this](const QVariantList&) { on_close_memory_detail(shell_); });
    shell_.on("delete_memory", [this](const QVariantList&) { on_delete_memory(shell_); });
    w_->unlock("memories");
  }

  void TearDown() override {
    w_.reset();
    i18n::reset_i18n_table_for_test();
    StoreFixture::TearDown();
  }

  void store(const vault::Memory& m) { ASSERT_TRUE(vault::save_memory(m).ok()) << m.id; }

  // As a row of the memory list does it.
  void open(const QString& id) {
    ASSERT_TRUE(QMetaObject::invokeMethod(w_->h.root(), "open_memory", Q_ARG(QString, id)));
    w_->h.process_events();
  }
  void raise(const char* signal) {
    ASSERT_TRUE(QMetaObject::invokeMethod(w_->h.root(), signal));
    w_->h.process_events();
  }

  QString text(const char* name) const { return w_->h.get(name).toString(); }
  bool flag(const char* name) const { return w_->h.get(name).toBool(); }
  int count(const char* name) const { return w_->h.get(name).toList().size(); }

  vault::Memory reload(const std::string& id) {
    auto m = vault::load_memory(id);
    EXPECT_TRUE(m.ok()) << (m.ok() ? "" : m.error());
    return m.ok() ? *m : vault::Memory{};
  }

  std::unique_ptr<test::ShellWindow> w_;
  AppShell shell_;
};

TEST_F(DetailHandlersTest, OpeningFillsHeaderEditFormAndViewAndStartsUnarmed) {
  store(memory("mem_1", vault::MemoryKind::Evidence,
               R"({"title":"Degree","description":"Four years","date":2024,"zeta":""})"));
  // Left over from an earlier memory: armed, with a status.
  w_->h.set("detail_confirm_delete", true);
  w_->h.set("detail_status", "Saved.");
  w_->h.set("detail_status_visible", true);
  w_->h.set("detail_courses", QVariantList{QVariantMap{{"code", "OLD"}}});
  w_->h.set("detail_narrative", "old narrative");

  open("mem_1");
  EXPECT_TRUE(flag("detail_open"));
  EXPECT_EQ(text("detail_id"), "mem_1");
  EXPECT_EQ(text("detail_title"), "Title of mem_1");
  EXPECT_EQ(text("detail_kind_label"), "Evidence");
  EXPECT_EQ(text("detail_kind"), "evidence");
  EXPECT_EQ(text("detail_icon"), "📄");
  EXPECT_EQ(text("detail_source"), "import");
  EXPECT_EQ(text("detail_created"), "2024-05-01");
  EXPECT_EQ(text("detail_updated"), "2024-05-02");
  EXPECT_EQ(w_->h.get("detail_tags").toStringList(), (QStringList{"alpha", "beta"}));
  EXPECT_EQ(text("edit_title"), "Title of mem_1");
  EXPECT_EQ(text("edit_description"), "Four years");
  EXPECT_EQ(text("edit_tags"), "alpha, beta");
  EXPECT_EQ(text("edit_source"), "import");
  EXPECT_FALSE(flag("detail_confirm_delete"));
  EXPECT_FALSE(flag("detail_status_visible"));
  EXPECT_EQ(text("detail_status"), "");
  EXPECT_EQ(count("detail_courses"), 0);
  EXPECT_EQ(text("detail_narrative"), "");
  EXPECT_EQ(text("detail_view"), "fields");
  EXPECT_EQ(to_variant_list(std::vector<DetailFieldRow>{
                {"Title", "Degree"}, {"Date", "2024"}, {"Description", "Four years"}}),
            w_->h.get("detail_fields").toList());
  EXPECT_EQ(w_->find("detail_kind_line")->property("text").toString(), "Evidence · import");
  EXPECT_NE(w_->find("delete_button"), nullptr);

  // Text content is its own description; a list shows an empty one.
  store(memory("mem_text", vault::MemoryKind::Aspiration, R"("Run a marathon")"));
  open("mem_text");
  EXPECT_EQ(text("edit_description"), "Run a marathon");
  EXPECT_EQ(text("detail_view"), "text");
  EXPECT_EQ(count("detail_fields"), 0) << "the previous memory's rows are gone";
  store(memory("mem_list", vault::MemoryKind::Aspiration, R"(["a"])"));
  open("mem_list");
  EXPECT_EQ(text("edit_description"), "");
  EXPECT_EQ(text("detail_view"), "json");
}

TEST_F(DetailHandlersTest, AMemoryThatCannotBeLoadedLeavesNothingOfThePreviousOne) {
  store(memory("mem_1", vault::MemoryKind::Achievement,
               R"({"visage_ref":"v","org_id":"o","description":"d","courses":[{"course_code":"C"}]})"));
  open("mem_1");
  raise("delete_clicked");
  ASSERT_TRUE(flag("detail_confirm_delete"));
  w_->h.set("detail_status", "Saved.");
  w_->h.set("detail_status_visible", true);

  // An id of no stored memory, as the sample rows of the guided tour have.
  open("tour_sample_1");
  EXPECT_TRUE(flag("detail_open"));
  EXPECT_EQ(text("detail_title"), "Memory not found");
  EXPECT_EQ(text("detail_icon"), "❓");
  EXPECT_EQ(text("detail_view"), "text");
  EXPECT_EQ(text("detail_text"), "This memory could not be loaded.");
  for (const char* name : {"detail_id", "detail_kind_label", "detail_kind", "detail_source", "detail_created",
                           "detail_updated", "detail_visage_ref", "detail_org_id", "detail_narrative",
                           "detail_json", "detail_status", "edit_title", "edit_description", "edit_tags",
                           "edit_source"}) {
    EXPECT_EQ(text(name), "") << name;
  }
  for (const char* name : {"detail_tags", "detail_courses", "detail_scores", "detail_fields",
                           "detail_reflection_fields"}) {
    EXPECT_EQ(count(name), 0) << name;
  }
  EXPECT_FALSE(flag("detail_confirm_delete"));
  EXPECT_FALSE(flag("detail_status_visible"));
  EXPECT_EQ(w_->find("tag_chip_row"), nullptr);
  EXPECT_EQ(w_->find("detail_kind_line")->property("text").toString(), "");

  // Save and Delete then do nothing: no status, no file touched.
  raise("save_clicked");
  raise("delete_clicked");
  raise("confirm_delete_clicked");
  EXPECT_FALSE(flag("detail_status_visible"));
  EXPECT_TRUE(reload("mem_1").id == "mem_1");

  // A locked vault loads nothing either.
  lock();
  open("mem_1");
  EXPECT_EQ(text("detail_title"), "Memory not found");
  EXPECT_EQ(text("detail_id"), "");
}

TEST_F(DetailHandlersTest, SaveWritesTheFormAndKeepsTheRest) {
  store(memory("mem_1", vault::MemoryKind::Evidence, R"({"title":"T","description":"old","url":"u","n":[1,2]})"));
  open("mem_1");
  w_->h.set("edit_title", "  New title \t");
  w_->h.set("edit_description", "  new description  ");
  w_->h.set("edit_tags", " a, ,b ,, c ,");
  w_->h.set("edit_source", "   ");
  // The button lies below the fold here: scroll the overlay down as the owner would.
  QObject* flick = w_->find("detail_scroll")->property("contentItem").value<QObject*>();
  ASSERT_NE(flick, nullptr);
  flick->setProperty("contentY", flick->property("contentHeight").toReal() - w_->find("detail_scroll")->height());
  w_->click("save_button");

  const vault::Memory saved = reload("mem_1");
  EXPECT_EQ(saved.title, "New title");
  EXPECT_EQ(saved.source, "manual");
  EXPECT_EQ(saved.tags, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(saved.content, json::parse(R"({"title":"T","description":"  new description  ","url":"u","n":[1,2]})"));
  EXPECT_EQ(saved.kind, vault::MemoryKind::Evidence);
  EXPECT_EQ(saved.created_at, "2024-05-01T09:30:00.5+00:00");
  EXPECT_EQ(saved.updated_at, kSavedAt);

  EXPECT_EQ(text("detail_title"), "New title");
  EXPECT_EQ(text("detail_updated"), "2026-03-04");
  EXPECT_EQ(text("detail_status"), "Saved.");
  EXPECT_TRUE(flag("detail_status_visible"));
  ASSERT_NE(w_->find("detail_status_line"), nullptr);
  // Saving rewrites neither the form nor the tags, source and view already shown.
  EXPECT_EQ(text("edit_title"), "  New title \t");
  EXPECT_EQ(text("edit_source"), "   ");
  EXPECT_EQ(w_->h.get("detail_tags").toStringList(), (QStringList{"alpha", "beta"}));
  EXPECT_EQ(text("detail_source"), "import");
  EXPECT_EQ(to_variant_list(std::vector<DetailFieldRow>{{"Title", "T"}, {"Description", "old"}, {"Url", "u"}}),
            w_->h.get("detail_fields").toList());

  // An emptied description is stored empty, the other keys stay; text content becomes an object.
  w_->h.set("edit_description", "");
  raise("save_clicked");
  EXPECT_EQ(reload("mem_1").content, json::parse(R"({"title":"T","description":"","url":"u","n":[1,2]})"));
  store(memory("mem_text", vault::MemoryKind::Reflection, R"("old text")"));
  open("mem_text");
  w_->h.set("edit_description", "new text");
  raise("save_clicked");
  EXPECT_EQ(reload("mem_text").content, json::parse(R"({"description":"new text"})"));
}

TEST_F(DetailHandlersTest, SaveKeepsContentTheFormDidNotShow) {
  const char* hidden[] = {R"([1,"two",{"x":3}])", "42", "2.5", "true", "null",
                          R"({"description":7,"x":1})", R"({"description":null})", R"({"x":[1]})"};
  int n = 0;
  for (const char* content : hidden) {
    SCOPED_TRACE(content);
    const std::string id = "mem_" + std::to_string(n++);
    store(memory(id, vault::MemoryKind::Snapshot, content));
    open(QString::fromStdString(id));
    ASSERT_EQ(text("edit_description"), "");
    w_->h.set("edit_title", "Renamed");
    raise("save_clicked");
    EXPECT_EQ(text("detail_status"), "Saved.");
    const vault::Memory kept = reload(id);
    EXPECT_EQ(kept.title, "Renamed");
    EXPECT_EQ(kept.content, json::parse(content)) << "a title edit leaves the content alone";

    // Typing a description is an edit: it replaces what the form could not show.
    w_->h.set("edit_description", "typed");
    raise("save_clicked");
    json expected = json::parse(content);
    if (expected.is_object()) {
      expected["description"] = "typed";
    } else {
      expected = json{{"description", "typed"}};
    }
    EXPECT_EQ(reload(id).content, expected);
  }
}

// A memory whose title, source and description run to hundreds of thousands of characters and
// which has 100,000 tags: the overlay is given cut texts (a bounded number of chips, the last
// saying how many more), and a Save of a form whose cut fields were left as shown keeps the
// stored texts whole. An edit of the tags that keeps the line standing for the hidden tags keeps
// those tags too.
TEST_F(DetailHandlersTest, CutTextsOfAHugeMemoryAreShownAndASaveKeepsWhatWasNotEdited) {
  vault::Memory m = memory("mem_huge", vault::MemoryKind::Evidence, "{}");
  m.title.clear();
  m.source.clear();
  for (int i = 0; i < 200000; ++i) m.title += "é😀";
  for (int i = 0; i < 100000; ++i) m.source += "😀";
  std::string description;
  for (int i = 0; i < 100000; ++i) description += "€ ";
  m.content = json{{"description", description}, {"url", "u"}};
  m.tags.clear();
  for (int i = 0; i < 100000; ++i) m.tags.push_back("tag" + std::to_string(i));
  store(m);
  open("mem_huge");
  w_->h.save_png("detail_huge_memory");

  const QString title = text("detail_title");
  EXPECT_EQ(title.toUcs4().size(), static_cast<qsizetype>(kDetailTextChars) + 1);
  EXPECT_TRUE(title.endsWith(QStringLiteral("é😀\u2026")));
  EXPECT_TRUE(text("detail_source").endsWith(QStringLiteral("😀\u2026")));
  EXPECT_EQ(text("edit_title"), title);
  EXPECT_EQ(text("edit_description").size(),
            static_cast<qsizetype>(kEditDescriptionChars) + 1);
  const QStringList chips = w_->h.get("detail_tags").toStringList();
  EXPECT_EQ(chips, (QStringList{"tag0", "tag1", "tag2", "(+99997 more)"}));
  const QString tags_field = text("edit_tags");
  EXPECT_TRUE(tags_field.startsWith("tag0, tag1, "));
  EXPECT_TRUE(tags_field.contains(QRegularExpression(QStringLiteral(", \u2026 \\(\\+\\d+ more\\)$"))))
      << tags_field.right(40).toStdString();

  // Only the description is edited; the title, source and tags fields are left as shown.
  w_->h.set("edit_description", "A short description");
  raise("save_clicked");
  ASSERT_EQ(text("detail_status"), "Saved.");
  vault::Memory saved = reload("mem_huge");
  EXPECT_EQ(saved.title, m.title);
  EXPECT_EQ(saved.source, m.source);
  EXPECT_EQ(saved.tags, m.tags);
  EXPECT_EQ(saved.content, json({{"description", "A short description"}, {"url", "u"}}));
  EXPECT_EQ(text("detail_title"), title) << "the header still shows the cut title";

  // A tag added in front keeps the hidden ones; an edited title is taken from the form.
  open("mem_huge");
  w_->h.set("edit_tags", "fresh, " + text("edit_tags"));
  w_->h.set("edit_title", "Renamed");
  raise("save_clicked");
  saved = reload("mem_huge");
  ASSERT_EQ(saved.tags.size(), m.tags.size() + 1);
  EXPECT_EQ(saved.tags.front(), "fresh");
  EXPECT_TRUE(std::equal(m.tags.begin(), m.tags.end(), saved.tags.begin() + 1));
  EXPECT_EQ(saved.title, "Renamed");
  EXPECT_EQ(saved.source, m.source);
  EXPECT_EQ(saved.content, json({{"description", "A short description"}, {"url", "u"}}));
}

// Descriptions of characters outside the Basic Multilingual Plane (two UTF-16 units each) that
// pass 32,767 units once shown, whole or cut: the form shows them as given, and a Save of
// another field keeps them as stored.
TEST_F(DetailHandlersTest, AnUntouchedDescriptionOfTwoUnitCharactersIsKeptWhole) {
  for (const std::size_t chars : {kEditDescriptionChars, kEditDescriptionChars + 4000}) {
    SCOPED_TRACE(chars);
    std::string description;
    for (std::size_t i = 0; i < chars; ++i) description += "😀";
    vault::Memory m = memory("mem_emoji", vault::MemoryKind::Evidence, "{}");
    m.content = json{{"description", description}, {"url", "u"}};
    store(m);
    open("mem_emoji");
    EXPECT_EQ(text("edit_description"), QString::fromStdString(bounded_text(description, kEditDescriptionChars)));
    w_->h.set("edit_title", "Renamed");
    raise("save_clicked");
    ASSERT_EQ(text("detail_status"), "Saved.");
    const vault::Memory saved = reload("mem_emoji");
    EXPECT_EQ(saved.title, "Renamed");
    EXPECT_TRUE(saved.content == m.content) << "the description was changed";
  }
}

// The chip and the line of the tags field that stand for the tags left out say how many in the
// window's language; a form shown in one language and saved in another keeps those tags, left
// as shown or with a tag added in front.
TEST_F(DetailHandlersTest, TheTagsLeftOutAreCountedInTheWindowsLanguageAndKeptAcrossAChange) {
  vault::Memory m = memory("mem_tags", vault::MemoryKind::Evidence, "{}");
  m.tags.clear();
  for (int i = 0; i < 600; ++i) m.tags.push_back("tag" + std::to_string(i));
  store(m);
  const auto more = [](std::size_t count) {
    return QString::fromStdString(i18n::format_tr("ui.tags.more", {{"count", std::to_string(count)}}));
  };
  // The language in force comes from KW_LANG here (the vault has no settings file).
  struct LanguageGuard {
    ~LanguageGuard() { ::unsetenv("KW_LANG"); }
  } guard;
  const std::pair<const char*, const char*> changes[] = {{"en", "de"}, {"es", "fr"}, {"fr", "en"}, {"de", "es"}};
  for (const auto& [shown_in, saved_in] : changes) {
    SCOPED_TRACE(std::string(shown_in) + " then " + saved_in);
    ::setenv("KW_LANG", shown_in, 1);
    open("mem_tags");
    const QStringList chips = w_->h.get("detail_tags").toStringList();
    ASSERT_FALSE(chips.isEmpty());
    EXPECT_EQ(chips.last(), more(m.tags.size() - static_cast<std::size_t>(chips.size() - 1)));
    const QString field = text("edit_tags");
    const qsizetype line_at = field.indexOf(QStringLiteral(", \u2026 "));
    ASSERT_GT(line_at, 0) << field.right(40).toStdString();
    const std::size_t in_field = split_comma_list(field.left(line_at).toStdString()).size();
    EXPECT_EQ(field.mid(line_at + 4), more(m.tags.size() - in_field));

    ::setenv("KW_LANG", saved_in, 1);
    w_->h.set("edit_title", "Renamed");
    raise("save_clicked");
    EXPECT_EQ(reload("mem_tags").tags, m.tags);
    w_->h.set("edit_tags", "fresh, " + field);
    raise("save_clicked");
    std::vector<std::string> expected = m.tags;
    expected.insert(expected.begin(), "fresh");
    EXPECT_EQ(reload("mem_tags").tags, expected);
    store(m);
  }
}

TEST_F(DetailHandlersTest, DeleteTakesTwoStepsAndClosingDisarms) {
  store(memory("mem_1", vault::MemoryKind::Connection, R"({"organization":"Org"})"));
  const fs::path file = data() / "memories" / "mem_1.enc";
  open("mem_1");
  w_->click("delete_button");
  EXPECT_TRUE(flag("detail_confirm_delete"));
  EXPECT_TRUE(fs::exists(file)) << "the first step only arms";
  EXPECT_EQ(w_->find("delete_button"), nullptr);
  ASSERT_NE(w_->find("confirm_delete_button"), nullptr);

  // Closing (the backdrop) disarms and hides the status; the rest stays until the next open.
  raise("save_clicked");
  ASSERT_TRUE(flag("detail_status_visible"));
  w_->h.click_at({100, 400});
  EXPECT_FALSE(flag("detail_open"));
  EXPECT_FALSE(flag("detail_confirm_delete"));
  EXPECT_FALSE(flag("detail_status_visible"));
  EXPECT_EQ(text("detail_title"), "Title of mem_1");
  EXPECT_TRUE(fs::exists(file));

  open("mem_1");
  EXPECT_NE(w_->find("delete_button"), nullptr) << "reopened unarmed";
  EXPECT_EQ(w_->find("detail_status_line"), nullptr);
  w_->click("delete_button");
  w_->click("confirm_delete_button");
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(flag("detail_open"));
  EXPECT_FALSE(flag("detail_confirm_delete"));

  // The "×" closes as the backdrop does.
  store(memory("mem_2", vault::MemoryKind::Connection, "{}"));
  open("mem_2");
  raise("delete_clicked");
  w_->click("detail_close_button");
  EXPECT_FALSE(flag("detail_open"));
  EXPECT_FALSE(flag("detail_confirm_delete"));
}

TEST_F(DetailHandlersTest, AMemoryRemovedWhileOpenGivesItsErrorAndKeepsTheOverlay) {
  store(memory("mem_1", vault::MemoryKind::Reflection, R"({"text":"Gone soon"})"));
  open("mem_1");
  const fs::path file = data() / "memories" / "mem_1.enc";
  ASSERT_TRUE(fs::remove(file));
  const std::string cause = vault::load_memory("mem_1").error();

  w_->h.set("edit_title", "Changed");
  raise("save_clicked");
  EXPECT_EQ(text("detail_status"), QString::fromStdString("Load error: " + cause));
  EXPECT_TRUE(flag("detail_status_visible"));
  EXPECT_TRUE(flag("detail_open"));
  EXPECT_EQ(text("detail_title"), "Title of mem_1");
  EXPECT_EQ(text("detail_view"), "reflection");
  EXPECT_FALSE(fs::exists(file)) << "a failed save creates nothing";

  raise("delete_clicked");
  raise("confirm_delete_clicked");
  EXPECT_EQ(text("detail_status"), "Delete failed: Memory not found: mem_1");
  EXPECT_TRUE(flag("detail_open"));
  EXPECT_FALSE(flag("detail_confirm_delete"));

  // A locked vault while the overlay is open: the same, with the lock as the cause.
  store(memory("mem_2", vault::MemoryKind::Reflection, R"("x")"));
  open("mem_2");
  lock();
  raise("save_clicked");
  EXPECT_EQ(text("detail_status"), "Load error: " + QString::fromStdString(vault::load_memory("mem_2").error()));
  unlock();
  EXPECT_EQ(reload("mem_2").title, "Title of mem_2") << "nothing was written";
}

// What the owner was shown is what Save and Delete act on: a file that holds something else
// since the overlay opened it (a save elsewhere, another memory's file renamed into its name,
// bytes that are no memory) is neither written over nor deleted. The overlay shows the memory
// the file holds now, says why, and the next Save or Delete acts on that; bytes that are no
// memory give Save its load error and Delete the overlay of a memory not found.
TEST_F(DetailHandlersTest, SaveAndDeleteShowAgainAMemoryWhoseFileChangedSinceItWasOpened) {
  const fs::path file = data() / "memories" / "mem_1.enc";
  const struct {
    const char* what;
    std::function<void()> change;
    const char* title_now;  // the title the file holds now; none when it is no memory
  } changes[] = {
      {"saved elsewhere",
       [this] {
         vault::Memory m = memory("mem_1", vault::MemoryKind::Evidence, R"({"description":"new"})");
         m.title = "Saved elsewhere";
         store(m);
       },
       "Saved elsewhere"},
      {"another memory's file renamed into its name",
       [this, &file] {
         store(memory("mem_other", vault::MemoryKind::Reflection, R"("other text")"));
         fs::rename(data() / "memories" / "mem_other.enc", file);
       },
       "Title of mem_other"},
      {"bytes that are no memory",
       [&file] { ASSERT_TRUE(write_file_atomic(file, "plain notes").ok()); }, nullptr},
  };
  const struct {
    const char* what;
    std::function<void()> act;
  } actions[] = {
      {"save",
       [this] {
         w_->h.set("edit_title", "Typed");
         raise("save_clicked");
       }},
      {"delete",
       [this] {
         raise("delete_clicked");
         raise("confirm_delete_clicked");
       }},
  };
  for (const auto& action : actions) {
    for (const auto& change : changes) {
      SCOPED_TRACE(std::string(action.what) + ", " + change.what);
      store(memory("mem_1", vault::MemoryKind::Evidence, R"({"description":"shown"})"));
      open("mem_1");
      change.change();
      const std::string now = file_bytes(file);

      action.act();
      EXPECT_EQ(file_bytes(file), now) << "the file is left as it is";
      EXPECT_TRUE(flag("detail_open"));
      EXPECT_FALSE(flag("detail_confirm_delete"));
      EXPECT_TRUE(flag("detail_status_visible"));
      const bool save = std::string_view(action.what) == "save";
      if (change.title_now == nullptr) {
        if (save) {
          EXPECT_TRUE(text("detail_status").startsWith(kDetailLoadError)) << text("detail_status").toStdString();
          continue;
        }
        EXPECT_EQ(text("detail_status"), kDetailChanged);
        EXPECT_EQ(text("detail_title"), kDetailNotFoundTitle);
        EXPECT_EQ(text("detail_id"), "") << "Save and Delete now do nothing";
        continue;
      }
      EXPECT_EQ(text("detail_status"), kDetailChanged);
      EXPECT_EQ(text("detail_title"), change.title_now);
      if (save) w_->h.save_png(QStringLiteral("detail_changed_shown_again"));
      EXPECT_EQ(text("edit_title"), change.title_now);
      EXPECT_EQ(text("detail_id"), "mem_1");

      // What is shown now is what the next click acts on.
      action.act();
      if (save) {
        EXPECT_EQ(text("detail_status"), kDetailSaved);
        EXPECT_EQ(reload("mem_1").title, "Typed");
      } else {
        EXPECT_FALSE(fs::exists(file));
        EXPECT_FALSE(flag("detail_open"));
      }
    }
  }
}

TEST_F(DetailHandlersTest, HandlersLeaveAGoneWindowAlone) {
  store(memory("mem_1", vault::MemoryKind::Reflection, R"("x")"));
  const AppShell gone;
  on_open_memory(gone, "mem_1");
  on_save_memory_detail(gone, saved_at);
  on_ask_delete_memory(gone);
  on_close_memory_detail(gone);
  EXPECT_EQ(reload("mem_1").updated_at, "2024-05-02T10:00:00+00:00");
}

// One frame per content view, opened through the handler from stored memories.
TEST_F(DetailHandlersTest, ScreenshotsOfTheSixViews) {
  struct Shot {
    const char* id;
    vault::MemoryKind kind;
    const char* content;
    const char* view;
  };
  const Shot shots[] = {
      {"mem_snapshot", vault::MemoryKind::Snapshot,
       R"({"focus":0.87,"energy":37,"sleep_quality":1,"stress":-0.2,"mood":"Calm after a long walk",
          "weather":"Rain, then sun","visage_ref":"vis-1","org_id":"org-1"})",
       "snapshot"},
      {"mem_achievement", vault::MemoryKind::Achievement,
       R"({"visage_ref":"visage://artifact/2024/marathon","org_id":"org-city-runners",
          "courses":[{"course_code":"RUN-42","title":"Marathon\\nfinish","match_score":0.875},
                     {"course_code":"NUTR-1","course_title":"Race nutrition and a very long title that has to be cut at its end",
                      "score":61},
                     {"title":"Volunteer pacing","match_score":null,"score":70}],
          "assertions":[{"course_code":"RUN-42","text":"Finished in 4:12:08,\\nkept an even pace."}]})",
       "achievement"},
      {"mem_reflection", vault::MemoryKind::Reflection,
       R"({"text":"The last ten kilometres were the hardest, and I learned to keep going one step at a time even when everything said stop.",
          "mood":"proud","lesson":"Pace early, not late."})",
       "reflection"},
      {"mem_fields", vault::MemoryKind::Evidence,
       R"({"title":"Certificate of completion","issuer":"City Runners Club","date":2024,
          "url":"https://example.org/certificates/42","notes":"Signed by the race director."})",
       "fields"},
      {"mem_text", vault::MemoryKind::Aspiration, R"("Run an ultra before I turn forty, and enjoy the training along the way.")",
       "text"},
      {"mem_json", vault::MemoryKind::Connection, R"([{"organization":"City Runners","since":2019},"weekly runs",3])",
       "json"},
  };
  for (const Shot& s : shots) {
    SCOPED_TRACE(s.view);
    vault::Memory m = memory(s.id, s.kind, s.content);
    m.title = std::string("A ") + s.view + " memory";
    m.tags = {"running", "2024", s.view};
    store(m);
    open(s.id);
    ASSERT_EQ(text("detail_view"), s.view);
    const QImage frame = w_->h.grab();
    w_->h.save_png(QStringLiteral("detail_view_%1").arg(s.view));
    // Every body draws inside the Content card, below its heading.
    QQuickItem* body = w_->find(QStringLiteral("%1_body").arg(s.view));
    ASSERT_NE(body, nullptr);
    const QRectF r = w_->scene_rect(body);
    EXPECT_EQ(r.x(), 320);
    EXPECT_GT(r.height(), 10);
    EXPECT_TRUE(test::has_color(frame, r.toRect(), QColor("#E8EDF3"), 40) ||
                test::has_color(frame, r.toRect(), QColor("#7A8A9F"), 20));
  }
}

}  // namespace
}  // namespace kw::ui
