// The inbox page's controller handlers: the readable content of an item, showing the item of the
// card that was clicked (against a real inbox folder and the real root window), and the compose
// form's source choice and send.

#include "ui/app_shell/inbox_screen.h"

#include <gtest/gtest.h>

#include <QMetaObject>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app_shell/memories_test_vault.h"
#include "common/files.h"
#include "support/qml_harness.h"
#include "ui/app_shell/refresh.h"
#include "vault/inbox.h"
#include "vault/memory_store.h"
#include "vault/stores_fixture.h"

namespace kw::ui {
namespace {

namespace fs = std::filesystem;

// Each case has a name to print on failure, the content given to inbox_content_text, and the
// expected text.
struct ContentCase {
  const char* name;
  json content;
  std::string text;
};

// Text content comes back verbatim and other non-object values come back as compact JSON. Objects
// render their known sections in a fixed order: org_id, categories, cip_codes, courses,
// assertions. After those come the remaining keys in byte order, with underscores shown as spaces
// and visage_ref skipped. If nothing renders, the result is "(no content)".
TEST(InboxContentText, EachKindOfContentReadsAsItsLines) {
  // A two-byte "é" across the 200-byte mark, and one that ends exactly at it.
  const std::string split_narrative = std::string(199, 'a') + "\xC3\xA9" + "tail";
  // 198 'b' bytes plus é make exactly 200 bytes. With the added "z" the text is 201 bytes, and the
  // cut keeps é whole.
  const std::string whole_narrative = std::string(198, 'b') + "\xC3\xA9";
  // Several rules follow from these cases. Only text items and text codes are kept. A non-object
  // category is skipped, and a non-text label becomes "Category". The course count includes
  // non-objects, which are not listed. An empty "why" adds no line. Only assertions with non-empty
  // text are counted. Narratives over 200 bytes are cut back to a character boundary and end with
  // "...". In byte order "Zed" sorts before "a_b_c".
  const ContentCase cases[] = {
      {"text unchanged", "  Hello <b>there</b>\n", "  Hello <b>there</b>\n"},
      {"number", 3, "3"},
      {"null", nullptr, "null"},
      {"boolean", false, "false"},
      {"list", json::array({1, "a", json::object({{"b", 2}})}), "[1,\"a\",{\"b\":2}]"},
      {"empty object", json::object(), "(no content)"},
      {"only skipped keys",
       json::object({{"visage_ref", "v"}, {"categories", json::array()}, {"courses", 5}}),
       "(no content)"},
      {"organisation alone", json::object({{"org_id", "ORG-7"}}), "Organization: ORG-7"},
      {"organisation not a text", json::object({{"org_id", 7}}), "(no content)"},
      {"categories",
       json::object({{"categories", json::array({json::object({{"label", "Skills"},
                                                               {"items", json::array({"C++", 4, "Qt"})}}),
                                                 "loose",
                                                 json::object({{"label", 9}, {"items", "none"}})})}}),
       "\nSkills:\n  \u2022 C++\n  \u2022 Qt\n\nCategory:"},
      {"cip codes", json::object({{"cip_codes", json::array({1, "11.0701", "52.0201"})}}),
       "\nCIP Codes: 11.0701, 52.0201"},
      {"cip codes without a text", json::object({{"cip_codes", json::array({1, 2})}}), "(no content)"},
      {"no courses", json::object({{"courses", json::array()}}), "\n0 courses evaluated:"},
      {"courses",
       json::object({{"courses", json::array({json::object({{"course_code", "CS101"},
                                                             {"course_title", "Intro"},
                                                             {"strength", "strong"},
                                                             {"why", "Projects"}}),
                                               "not a course",
                                               json::object({{"course_code", "MA2"}, {"why", ""}})})}}),
       "\n3 courses evaluated:\n\n  CS101 \u2014 Intro\n  Strength: strong\n  Projects\n\n  MA2 \u2014 "
       "\n  Strength: "},
      {"assertions without narrative",
       json::object({{"assertions", json::array({json::object({{"text", ""}}), json::object(), 4})}}),
       "(no content)"},
      {"assertions",
       json::object({{"assertions", json::array({json::object({{"course_code", "CS1"}, {"text", "Did it"}}),
                                                  json::object({{"text", ""}}),
                                                  json::object({{"course_code", 5},
                                                                {"text", std::string(250, 'x')}})})}}),
       "\n2 assertion(s) with narrative:\n\n  CS1 \u2014 Did it\n\n   \u2014 " + std::string(200, 'x') +
           "..."},
      {"narrative cut before a character it would split",
       json::object({{"assertions", json::array({json::object({{"text", split_narrative}})})}}),
       "\n1 assertion(s) with narrative:\n\n   \u2014 " + std::string(199, 'a') + "..."},
      {"narrative cut after a whole character",
       json::object({{"assertions", json::array({json::object({{"text", whole_narrative + "z"}})})}}),
       "\n1 assertion(s) with narrative:\n\n   \u2014 " + whole_narrative + "..."},
      {"narrative of exactly 200 bytes stays whole",
       json::object({{"assertions", json::array({json::object({{"text", std::string(200, 'y')}})})}}),
       "\n1 assertion(s) with narrative:\n\n   \u2014 " + std::string(200, 'y')},
      {"other entries in byte order",
       json::object({{"zeta", "last"},
                     {"first_name", json::array({"Ada", 1, "Lovelace"})},
                     {"Zed", json::object({{"b", 1}, {"a", json::array({true})}})},
                     {"a_b_c", 2.5},
                     {"none", nullptr},
                     {"visage_ref", "hidden"}}),
       "Zed: {\"a\":[true],\"b\":1}\na b c: 2.5\nfirst name: Ada, Lovelace\nnone: null\nzeta: last"},
      {"sections before the other entries",
       json::object({{"note", "n"}, {"org_id", "O"}, {"cip_codes", json::array({"1.1"})}}),
       "Organization: O\n\nCIP Codes: 1.1\nnote: n"},
  };
  // The case name is printed with a failure, since all cases share one test.
  for (const ContentCase& c : cases) {
    EXPECT_EQ(inbox_content_text(c.content), c.text) << c.name;
  }
}

// Builds the JSON of one inbox item file. The source, kind and default tags are fixed, and the
// title is "Title <id>", which the detail checks rely on.
std::string item_json(const std::string& id, const std::string& published_at, const json& content,
                      const json& tags = json::array({"one", "two"})) {
  return json::object({{"id", id},
                       {"source_app", "Tidemark"},
                       {"title", "Title " + id},
                       {"kind", "evidence"},
                       {"content", content},
                       {"tags", tags},
                       {"published_at", published_at}})
      .dump();
}

// The store fixture supplies the vault. Window name errors fail the test. The current refresh hook
// is swapped for an empty one and put back in TearDown. The AppShell is loaded in a QML harness,
// and the inbox folder is created before any item is written.
class InboxScreenTest : public test::StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    names_ = std::make_unique<test::FailOnWindowNameError>();
    previous_refresh_ = set_refresh_hook({});
    harness_ = std::make_unique<test::QmlHarness>("AppShell");
    ASSERT_TRUE(harness_->loaded()) << harness_->errors().toStdString();
    shell_ = harness_->shell();
    ASSERT_TRUE(vault::ensure_inbox_dir().ok());
  }
  void TearDown() override {
    // Teardown runs in reverse order of setup, so the window goes before the name check and before
    // the restored refresh hook.
    harness_.reset();
    names_.reset();
    set_refresh_hook(previous_refresh_);
    StoreFixture::TearDown();
  }

  // Writes the item as "<id>.json" in the inbox folder, the form that a folder scan reads back.
  static void write_item(const std::string& id, const std::string& published_at,
                         const json& content = "Body", const json& tags = json::array({"one", "two"})) {
    ASSERT_TRUE(write_file_atomic(vault::inbox_dir() / (id + ".json"),
                                  item_json(id, published_at, content, tags))
                    .ok());
  }

  // The rows the window shows, as the refresh would set them from the folder.
  void show_rows(const std::vector<std::string>& ids) {
    // Each row carries only item_id, because the select handler works from the card's id, not from
    // the row's other fields.
    std::vector<InboxRow> rows;
    for (const std::string& id : ids) {
      InboxRow row;
      row.item_id = QString::fromStdString(id);
      rows.push_back(row);
    }
    shell_.set_inbox_items(rows);
  }

  // What the detail panel would show.
  std::vector<std::string> detail() const {
    // Fields are listed in the order of the expected vectors: id, title, source, kind, date, tags,
    // content.
    std::vector<std::string> out;
    for (const char* name : {"inbox_selected_id", "inbox_detail_title", "inbox_detail_source",
                             "inbox_detail_kind", "inbox_detail_date", "inbox_detail_tags",
                             "inbox_detail_content"}) {
      out.push_back(shell_.get_text(name).toStdString());
    }
    return out;
  }

  std::unique_ptr<test::FailOnWindowNameError> names_;
  std::unique_ptr<test::QmlHarness> harness_;
  AppShell shell_;
  RefreshHook previous_refresh_;
};

// The folder scan orders items by published_at with the oldest first, so "early" is index 0. The
// date shows its first ten bytes, empty tags show as "", and the content goes through
// inbox_content_text.
TEST_F(InboxScreenTest, SelectingShowsTheItemOfTheClickedCard) {
  write_item("late", "2026-03-05T08:00:00+00:00", json::object({{"org_id", "ORG"}}), json::array());
  write_item("early", "2026-03-01T08:00:00+00:00");
  show_rows({"early", "late"});
  // The selected index is set first because the handler only reads it. The final check confirms it
  // is still 1.
  shell_.set_inbox_selected_index(1);

  on_select_inbox_item(shell_, 1);
  EXPECT_EQ(detail(), (std::vector<std::string>{"late", "Title late", "Tidemark", "evidence", "2026-03-05",
                                                "", "Organization: ORG"}));
  on_select_inbox_item(shell_, 0);
  EXPECT_EQ(detail(), (std::vector<std::string>{"early", "Title early", "Tidemark", "evidence",
                                                "2026-03-01", "one, two", "Body"}));
  // The handler never moves the selection itself.
  EXPECT_EQ(shell_.get_inbox_selected_index(), 1);
}

TEST_F(InboxScreenTest, ADateIsCutOnACharacterBoundary) {
  // "2026-03-0" then a two-byte character across the tenth byte.
  write_item("odd", "2026-03-0\xC3\xA9T08:00:00+00:00");
  show_rows({"odd"});
  on_select_inbox_item(shell_, 0);
  EXPECT_EQ(shell_.get_text("inbox_detail_date").toStdString(), "2026-03-0");
}

TEST_F(InboxScreenTest, AStaleCardClearsTheSelectionInsteadOfShowingAnotherItem) {
  struct Stale {
    const char* name;
    std::function<void()> change;
    int index;
    std::string shows;  // the id shown afterwards; empty: the selection is cleared
  };
  // The handler takes the id from the clicked row and looks it up in a fresh folder scan. If
  // found, that item is shown and the index is kept, even when the scan has the item at another
  // position. If the id is missing or the index is outside the rows, the selection is cleared to
  // -1 and an empty id.
  const Stale cases[] = {
      // The folder shrank: the card's item is gone and the index is past the fresh scan.
      {"item removed", [] { fs::remove(vault::inbox_dir() / "b.json"); }, 1, ""},
      // An older item arrived: index 1 of the fresh scan is now "a", but the card says "b".
      {"older item arrived", [] { write_item("new", "2026-02-01T08:00:00+00:00"); }, 1, "b"},
      // The rows on screen are not the folder's (the tour's sample rows).
      {"rows not the folder's", [this] { show_rows({"sample-1", "sample-2"}); }, 1, ""},
      {"index past the rows", [] {}, 5, ""},
      {"negative index", [] {}, -1, ""},
  };
  for (const Stale& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder is rebuilt for each case so one case's change cannot leak into the next.
    fs::remove_all(vault::inbox_dir());
    ASSERT_TRUE(vault::ensure_inbox_dir().ok());
    write_item("a", "2026-03-01T08:00:00+00:00");
    write_item("b", "2026-03-02T08:00:00+00:00");
    show_rows({"a", "b"});
    on_select_inbox_item(shell_, 0);
    ASSERT_EQ(shell_.get_inbox_selected_id(), "a");

    shell_.set_inbox_selected_index(c.index);
    c.change();
    on_select_inbox_item(shell_, c.index);
    if (c.shows.empty()) {
      EXPECT_EQ(shell_.get_inbox_selected_index(), -1);
      EXPECT_EQ(shell_.get_inbox_selected_id(), "");
    } else {
      EXPECT_EQ(shell_.get_inbox_selected_index(), c.index);
      EXPECT_EQ(shell_.get_inbox_selected_id().toStdString(), c.shows);
      EXPECT_EQ(shell_.get_text("inbox_detail_title").toStdString(), "Title " + c.shows);
    }
  }
}

// Saves a sample memory titled "Memory <id>" and fails the calling test if the save fails.
void save(std::string id, vault::MemoryKind kind, std::string updated_at, json content,
          std::vector<std::string> tags = {}) {
  const std::string title = "Memory " + id;
  ASSERT_TRUE(vault::save_memory(test::sample_memory(std::move(id), kind, title, std::move(updated_at),
                                                     std::move(content), std::move(tags)))
                  .ok());
}

// The exact source "story" gives an empty list. Any other value, including "Story" and an empty
// text, lists the memories with the most recently updated first. Each row has an icon for its
// kind, compact JSON content with sorted keys and tags joined by ", ". The handler changes no
// other compose field, not even compose_source.
TEST_F(InboxScreenTest, ComposeSourcesOfferTheMemoriesOrNothing) {
  save("m1", vault::MemoryKind::Reflection, "2026-03-01T00:00:00+00:00",
       json::object({{"z", 1}, {"a", "<i>x</i>"}}), {"deep", "calm"});
  save("m2", vault::MemoryKind::Connection, "2026-03-02T00:00:00+00:00", "plain");
  shell_.set_compose_source("story");
  shell_.set_compose_selected_id("m9");
  shell_.set_compose_to("Ada");
  shell_.set_compose_note("hi");
  const auto untouched = [this] {
    EXPECT_EQ(shell_.get_compose_source(), "story");
    EXPECT_EQ(shell_.get_compose_selected_id(), "m9");
    EXPECT_EQ(shell_.get_compose_to(), "Ada");
    EXPECT_EQ(shell_.get_compose_note(), "hi");
  };

  const QVariantList expected_rows = {
      MemoryRow{"🔗", "m2", "connection", "\"plain\"", "", "Memory m2"}.to_variant(),
      MemoryRow{"💭", "m1", "reflection", "{\"a\":\"<i>x</i>\",\"z\":1}", "deep, calm", "Memory m1"}
          .to_variant()};
  const std::pair<const char*, QVariantList> sources[] = {
      {"memories", expected_rows}, {"story", {}}, {"Story", expected_rows}, {"", expected_rows}};
  for (const auto& [source, rows] : sources) {
    SCOPED_TRACE(source);
    // Stale rows are set before each case to show that the handler replaces them rather than
    // keeping them.
    shell_.set_compose_items({MemoryRow{"x", "old", "", "", "", "Old"}});
    on_compose_source_selected(shell_, source);
    EXPECT_EQ(harness_->get("compose_items").toList(), rows);
    untouched();
  }

  // Locked, the memories source offers nothing.
  lock();
  on_compose_source_selected(shell_, "memories");
  EXPECT_TRUE(harness_->get("compose_items").toList().isEmpty());
}

// Sending clears the recipient, note and chosen item, and switches to the outbound tab. The source
// and compose items stay. No memory, outbound item or activity file is written.
TEST_F(InboxScreenTest, SendClearsTheFormAndShowsTheOutboundTab) {
  shell_.set_compose_source("story");
  shell_.set_compose_items({MemoryRow{"x", "m1", "", "", "", "One"}});
  shell_.set_compose_selected_id("m1");
  shell_.set_compose_to("Ada");
  shell_.set_compose_note("hi");
  shell_.set_inbox_tab("compose");
  on_send_message(shell_);
  EXPECT_EQ(shell_.get_compose_to(), "");
  EXPECT_EQ(shell_.get_compose_note(), "");
  EXPECT_EQ(shell_.get_compose_selected_id(), "");
  EXPECT_EQ(shell_.get_inbox_tab(), "outbound");
  EXPECT_EQ(shell_.get_compose_source(), "story");
  EXPECT_EQ(harness_->get("compose_items").toList().size(), 1);
  EXPECT_TRUE(harness_->get("outbound_items").toList().isEmpty());
  // Nothing was stored.
  EXPECT_TRUE(vault::list_memories().empty());
  EXPECT_FALSE(fs::exists(data() / "activity.enc"));
}

}  // namespace
}  // namespace kw::ui
