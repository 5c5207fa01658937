// Storing the add form as a new memory and the kind filter, against a real vault and the real
// root window.

#include "ui/app_shell/memories_screen.h"

#include <gtest/gtest.h>

#include <QMetaObject>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "app_shell/memories_test_vault.h"
#include "common/files.h"
#include "i18n/i18n.h"
#include "support/qml_harness.h"
#include "support/small_file_system.h"
#include "support/test_env.h"
#include "ui/app_shell/memory_rows.h"
#include "ui/app_shell/refresh.h"
#include "vault/data_files.h"
#include "vault/memory_store.h"
#include "vault/session_key.h"

namespace kw::ui {
namespace {

namespace fs = std::filesystem;
using kw::test::QmlHarness;

// 2026-03-04T10:00:00Z plus a number of nanoseconds.
TimePoint at(long long nanos_after) {
  return TimePoint(std::chrono::nanoseconds(1772618400LL * 1'000'000'000 + nanos_after));
}

// A clock that gives the listed readings in turn and then keeps giving the last one.
Clock readings(std::vector<TimePoint> times) {
  // The readings and the cursor live behind a shared_ptr, so every copy of the returned Clock
  // advances the same cursor.
  auto state = std::make_shared<std::pair<std::vector<TimePoint>, std::size_t>>(std::move(times), 0);
  return [state] {
    auto& [list, next] = *state;
    // The cursor keeps growing past the end, but min pins the index to the last reading, so a
    // one-reading clock repeats that reading on every call.
    TimePoint t = list[std::min(next, list.size() - 1)];
    ++next;
    return t;
  };
}

// Saves a memory directly through the vault instead of through the form. created_at equals
// updated_at, so updated_at alone decides the list order, and the tags stay empty.
vault::Memory stored(std::string id, vault::MemoryKind kind, std::string title,
                     std::string updated_at) {
  vault::Memory m;
  m.id = std::move(id);
  m.kind = kind;
  m.title = std::move(title);
  m.content = json::object({{"description", "d"}});
  m.created_at = updated_at;
  m.updated_at = std::move(updated_at);
  m.source = "manual";
  EXPECT_TRUE(vault::save_memory(m).ok());
  return m;
}

using kw::test::use_shipped_texts;

// Counts every entry in the memories folder, temporary files included, so a partial write left
// behind would make the count above zero.
std::size_t memory_file_count() {
  std::size_t n = 0;
  // With the error_code overload, a missing memories folder gives an end iterator instead of
  // throwing, so the count is zero.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(vault::data_folder() / "memories", ec)) {
    (void)e;
    ++n;
  }
  return n;
}

class MemoriesScreen : public ::testing::Test {
 protected:
  // The vault is created and unlocked before the window loads, so the handlers see an unlocked
  // vault from their first call.
  void SetUp() override {
    kw::test::create_unlocked_vault();
    harness_ = std::make_unique<QmlHarness>("AppShell");
    ASSERT_TRUE(harness_->loaded());
    shell_ = AppShell(harness_->root());
    // The hook only counts calls. set_refresh_hook hands back the hook it replaces, and TearDown
    // puts that hook back.
    previous_hook_ = set_refresh_hook([this](const AppShell&) { ++refreshes_; });
  }
  void TearDown() override {
    set_refresh_hook(std::move(previous_hook_));
    // The session key and the translation table are process-wide. Both are reset so that one
    // test's unlock or loaded texts do not carry into the next test.
    vault::reset_session_key_for_test();
    i18n::reset_i18n_table_for_test();
  }

  // Writes the five add-form properties on the root window in the same order that form() reads
  // them back.
  void fill_form(const char* title, const char* description, const char* tags,
                 const char* source, const char* kind) {
    shell_.set("new_memory_title", QString::fromUtf8(title));
    shell_.set("new_memory_description", QString::fromUtf8(description));
    shell_.set("new_memory_tags", QString::fromUtf8(tags));
    shell_.set("new_memory_source", QString::fromUtf8(source));
    shell_.set("new_memory_kind", QString::fromUtf8(kind));
  }
  // Returns title, description, tags, source and kind in that order, so a test can compare the
  // whole form as one vector.
  std::vector<std::string> form() const {
    std::vector<std::string> out;
    for (const char* name : {"new_memory_title", "new_memory_description", "new_memory_tags",
                             "new_memory_source", "new_memory_kind"}) {
      out.push_back(shell_.get_text(name).toStdString());
    }
    return out;
  }
  std::string status() const { return shell_.get_text("new_memory_status").toStdString(); }

  std::unique_ptr<QmlHarness> harness_;
  AppShell shell_;
  RefreshHook previous_hook_;
  int refreshes_ = 0;
};

TEST_F(MemoriesScreen, StoresTheFormAsANewMemoryThenResetsItAndRefreshes) {
  // The title is trimmed and the description is stored untrimmed. The tags " , a ,, b, a, " split
  // on commas into trimmed, non-empty pieces with duplicates kept. The blank source becomes
  // manual.
  fill_form("  Finished the marathon \t", "  ran 42 km  ", " , a ,, b, a, ", "   ", "evidence");
  // A reading 123'456'789 ns past the second gives 1772618400123 whole milliseconds and 123456
  // whole microseconds within the second, hence the id mem_1772618400123_123456.
  const TimePoint now = at(123'456'789);
  on_store_memory(shell_, readings({now}));

  EXPECT_EQ(status(), i18n::tr("ui.memories.store_success"));
  EXPECT_FALSE(shell_.get_bool("new_memory_error"));
  // After a successful store, the text fields go back to empty, the source to manual and the kind
  // to achievement.
  EXPECT_EQ(form(), (std::vector<std::string>{"", "", "", "manual", "achievement"}));
  EXPECT_EQ(refreshes_, 1);

  auto memory = vault::load_memory("mem_1772618400123_123456");
  ASSERT_TRUE(memory.ok()) << memory.error();
  EXPECT_EQ(memory->kind, vault::MemoryKind::Evidence);
  EXPECT_EQ(memory->title, "Finished the marathon");
  // The stored description keeps its spaces; only the row summary checked below is trimmed.
  EXPECT_EQ(memory->content, json::object({{"description", "  ran 42 km  "}}));
  EXPECT_EQ(memory->tags, (std::vector<std::string>{"a", "b", "a"}));
  EXPECT_EQ(memory->source, "manual");
  // created_at carries all nine nanosecond digits of the clock reading.
  EXPECT_EQ(memory->created_at, "2026-03-04T10:00:00.123456789+00:00");
  EXPECT_EQ(memory->updated_at, memory->created_at);

  // The new memory heads the list for "all" and for its kind.
  for (const char* filter : {"all", "evidence"}) {
    on_filter_memories(shell_, filter);
    QVariantList rows = shell_.get("memory_rows").toList();
    ASSERT_EQ(rows.size(), 1) << filter;
    QVariantMap row = rows.front().toMap();
    EXPECT_EQ(row["item_id"].toString(), "mem_1772618400123_123456");
    EXPECT_EQ(row["title"].toString(), "Finished the marathon");
    EXPECT_EQ(row["summary"].toString(), "ran 42 km");
    EXPECT_EQ(row["tag_text"].toString(), "a, b, a");
    // meta joins the kind's display name, the source and the date part of updated_at with bullet
    // separators.
    EXPECT_EQ(row["meta"].toString().toStdString(),
              kind_display_name(vault::MemoryKind::Evidence) + " \u2022 manual \u2022 2026-03-04");
  }
}

TEST_F(MemoriesScreen, FormTextsBecomeKindAndSource) {
  struct Case {
    const char* kind_text;
    const char* source_text;
    vault::MemoryKind kind;
    const char* source;
  };
  // Kind text must match a kind name exactly, case and spaces included, and anything else, empty
  // text too, falls back to Achievement. The source is trimmed, and a blank source becomes manual.
  const Case cases[] = {
      {"achievement", "manual", vault::MemoryKind::Achievement, "manual"},
      {"evidence", " notes app ", vault::MemoryKind::Evidence, "notes app"},
      {"reflection", "", vault::MemoryKind::Reflection, "manual"},
      {"aspiration", "x", vault::MemoryKind::Aspiration, "x"},
      {"snapshot", "x", vault::MemoryKind::Snapshot, "x"},
      {"connection", "x", vault::MemoryKind::Connection, "x"},
      {"Reflection", "x", vault::MemoryKind::Achievement, "x"},
      {"", "x", vault::MemoryKind::Achievement, "x"},
      {" evidence", "x", vault::MemoryKind::Achievement, "x"},
  };
  long long n = 0;
  for (const Case& c : cases) {
    fill_form("title", "", "", c.source_text, c.kind_text);
    // Each case reads 1000 ns later than the one before, so the microsecond parts 1, 2, 3 and so
    // on give every case its own id and no store collides with an earlier one.
    const TimePoint now = at(++n * 1000);
    on_store_memory(shell_, readings({now}));
    auto memory = vault::load_memory(new_memory_id(now));
    ASSERT_TRUE(memory.ok()) << c.kind_text << ": " << memory.error();
    EXPECT_EQ(memory->kind, c.kind) << c.kind_text;
    EXPECT_EQ(memory->source, c.source) << c.kind_text;
    EXPECT_TRUE(memory->tags.empty());
    EXPECT_EQ(memory->content, json::object({{"description", ""}}));
  }
}

TEST_F(MemoriesScreen, IdIsTheMillisecondsAndTheMicrosecondOfTheSecond) {
  // 5'000 ns gives microseconds 5 with no zero padding. 1'000'000'999 ns rolls into the next
  // second: the milliseconds are 1772618401000 and the microseconds 0, because the extra 999 ns
  // are dropped.
  const std::pair<long long, const char*> cases[] = {
      {123'456'789, "mem_1772618400123_123456"},
      {0, "mem_1772618400000_0"},
      {5'000, "mem_1772618400000_5"},
      {999'999'999, "mem_1772618400999_999999"},
      {1'000'000'999, "mem_1772618401000_0"},
  };
  for (const auto& [nanos, id] : cases) EXPECT_EQ(new_memory_id(at(nanos)), id) << nanos;
}

TEST_F(MemoriesScreen, BlankTitleOrLockedVaultStoresNothingAndKeepsTheForm) {
  // A title made only of spaces and a tab counts as blank.
  fill_form(" \t  ", "desc", "a, b", "src", "reflection");
  // A stale status is set first, so the check below proves that the handler overwrites it.
  shell_.set("new_memory_status", QStringLiteral("earlier"));
  on_store_memory(shell_, readings({at(1000)}));
  EXPECT_EQ(status(), i18n::tr("ui.memories.store_failed"));
  EXPECT_TRUE(shell_.get_bool("new_memory_error"));
  EXPECT_EQ(form(), (std::vector<std::string>{" \t  ", "desc", "a, b", "src", "reflection"}));
  EXPECT_EQ(memory_file_count(), 0u);

  // A locked vault refuses the store the same way.
  vault::clear_session_key();
  fill_form("A title", "desc", "a, b", "src", "reflection");
  // Status and error are cleared, so the second round of checks cannot pass on what the first case
  // left behind.
  shell_.set("new_memory_status", QString());
  shell_.set("new_memory_error", false);
  on_store_memory(shell_, readings({at(2000)}));
  EXPECT_EQ(status(), i18n::tr("ui.memories.store_failed"));
  EXPECT_TRUE(shell_.get_bool("new_memory_error"));
  EXPECT_EQ(form(), (std::vector<std::string>{"A title", "desc", "a, b", "src", "reflection"}));
  EXPECT_EQ(memory_file_count(), 0u);
  // Neither refusal triggers a refresh.
  EXPECT_EQ(refreshes_, 0);
}

TEST_F(MemoriesScreen, ADescriptionPastTheLargestMemoryIsRefusedWithItsCause) {
  // The exact English message compared below needs the shipped translation table to be loaded.
  use_shipped_texts();
  // The description alone is kMaxMemoryJsonBytes long, so the memory's JSON, with its keys, quotes
  // and other fields, is larger than the limit.
  std::string description(vault::kMaxMemoryJsonBytes, 'x');
  fill_form("Pasted", description.c_str(), "a", "src", "reflection");
  on_store_memory(shell_, readings({at(1000)}));

  // The memory the form makes, by the size of its JSON.
  vault::Memory pasted;
  // Builds the same memory the handler makes at at(1000), so the byte count in the message is
  // computed here rather than written in by hand.
  pasted.id = new_memory_id(at(1000));
  pasted.kind = vault::MemoryKind::Reflection;
  pasted.title = "Pasted";
  pasted.content = json::object({{"description", description}});
  pasted.created_at = pasted.updated_at = rfc3339_utc(at(1000));
  pasted.tags = {"a"};
  pasted.source = "src";
  const std::string json_size = std::to_string(vault::memory_to_json(pasted).value().size());
  EXPECT_EQ(status(), "Storing failed: Memory too large: " + json_size + " bytes, at most " +
                          std::to_string(vault::kMaxMemoryJsonBytes));
  EXPECT_TRUE(shell_.get_bool("new_memory_error"));
  EXPECT_EQ(form(), (std::vector<std::string>{"Pasted", description, "a", "src", "reflection"}));
  EXPECT_EQ(memory_file_count(), 0u);
  EXPECT_EQ(refreshes_, 0);
}

TEST_F(MemoriesScreen, AStoreThatRunsOutOfRoomSaysSoAndKeepsTheForm) {
  const fs::path small = kw::test::temp_root() / "small";
  kw::test::SmallFileSystem tmpfs(small);
  // Mounting needs privileges; without them the test is skipped rather than failed.
  if (tmpfs.error()) {
    GTEST_SKIP() << "cannot mount a small file system here (" << std::strerror(tmpfs.error())
                 << "); mounting needs root";
  }
  use_shipped_texts();
  ::setenv("USERPROFILE", small.c_str(), 1);
  kw::test::create_unlocked_vault();
  ASSERT_EQ(vault::data_folder(), small / ".keepwell");

  // More than the whole file system holds (1 MiB), far less than the largest memory.
  const std::string description(2 << 20, 'x');
  // Because the memory stays under the size limit, the refusal has to come from the write itself
  // and not from the size check.
  fill_form("Too much", description.c_str(), "", "", "achievement");
  on_store_memory(shell_, readings({at(1000)}));

  EXPECT_EQ(status(), "Storing failed: Write error: " + os_error_text(ENOSPC));
  // rfind from position 0 checks that the system's error text starts with this phrase.
  EXPECT_EQ(os_error_text(ENOSPC).rfind("No space left on device", 0), 0u);
  EXPECT_TRUE(shell_.get_bool("new_memory_error"));
  EXPECT_EQ(form()[0], "Too much");
  EXPECT_EQ(memory_file_count(), 0u) << "nothing left behind, not even a temporary file";
  EXPECT_EQ(refreshes_, 0);

  // With room again the same form is stored.
  ASSERT_TRUE(tmpfs.limit("size=8m"));
  on_store_memory(shell_, readings({at(2000)}));
  EXPECT_EQ(status(), i18n::tr("ui.memories.store_success"));
  EXPECT_EQ(memory_file_count(), 1u);
}

TEST_F(MemoriesScreen, NeverReplacesAStoredMemory) {
  // 500'000 ns gives the id mem_1772618400000_500.
  const TimePoint first = at(500'000);
  fill_form("first", "", "", "", "achievement");
  on_store_memory(shell_, readings({first}));
  ASSERT_TRUE(vault::load_memory(new_memory_id(first)).ok());

  // The clock gives the same reading twice more: the handler reads it again until the id is
  // free.
  const TimePoint later = at(500'001'000);
  fill_form("second", "", "", "", "evidence");
  on_store_memory(shell_, readings({first, first, later}));
  EXPECT_EQ(status(), i18n::tr("ui.memories.store_success"));
  EXPECT_EQ(vault::load_memory(new_memory_id(first))->title, "first");
  auto second = vault::load_memory(new_memory_id(later));
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(second->title, "second");
  // created_at comes from the reading that produced the free id, not from the first reading.
  EXPECT_EQ(second->created_at, rfc3339_utc(later));
  EXPECT_EQ(memory_file_count(), 2u);

  // A file of that id that is not even a readable memory is not overwritten either.
  const TimePoint junk_time = at(900'000'000);
  const fs::path junk = vault::data_folder() / vault::memory_file_name(new_memory_id(junk_time));
  // This file does not hold a valid memory, yet its presence alone makes its id count as taken.
  ASSERT_TRUE(write_file_atomic(junk, "not an envelope").ok());
  // A clock stuck on taken ids gives up, says so and keeps the form.
  fill_form("third", "", "", "", "evidence");
  // The earlier stores each refreshed; resetting the counter shows that this failure adds no
  // refresh.
  refreshes_ = 0;
  // A one-reading clock repeats junk_time on every call, so every retry lands on the same taken
  // id.
  on_store_memory(shell_, readings({junk_time}));
  EXPECT_EQ(status(), i18n::format_tr("ui.memories.store_error", {{"cause", "No free memory id"}}));
  EXPECT_TRUE(shell_.get_bool("new_memory_error"));
  EXPECT_EQ(form()[0], "third");
  EXPECT_EQ(read_file(junk, 1000).value(), "not an envelope");
  EXPECT_EQ(refreshes_, 0);
}

TEST_F(MemoriesScreen, FilterListsOneKindNewestFirstAndBack) {
  // The memories are saved oldest first, so a newest-first list has to reverse the saving order.
  stored("r_old", vault::MemoryKind::Reflection, "old thought", "2026-01-01T00:00:00+00:00");
  stored("a_mid", vault::MemoryKind::Achievement, "award", "2026-02-01T00:00:00+00:00");
  stored("r_new", vault::MemoryKind::Reflection, "new thought", "2026-03-01T00:00:00+00:00");
  // A status set here must survive the filtering, as checked at the end.
  shell_.set("new_memory_status", QStringLiteral("kept"));

  auto ids = [&] {
    std::vector<std::string> out;
    for (const QVariant& row : shell_.get("memory_rows").toList()) {
      out.push_back(row.toMap()["item_id"].toString().toStdString());
    }
    return out;
  };
  auto title = [&] { return shell_.get_text("memories_list_title").toStdString(); };

  on_filter_memories(shell_, "reflection");
  EXPECT_EQ(shell_.get_text("memories_filter"), "reflection");
  EXPECT_EQ(ids(), (std::vector<std::string>{"r_new", "r_old"}));
  EXPECT_EQ(title(), i18n::tr("ui.memories.option_reflection") + " (2)");

  // Matching is case-sensitive. The unknown filter Reflection is still stored as the filter, lists
  // nothing and falls back to the all heading.
  on_filter_memories(shell_, "Reflection");
  EXPECT_EQ(shell_.get_text("memories_filter"), "Reflection");
  EXPECT_TRUE(ids().empty());
  EXPECT_EQ(title(), i18n::tr("ui.memories.all_title") + " (0)");

  // A known kind with no memories keeps its own heading, with a count of 0.
  on_filter_memories(shell_, "connection");
  EXPECT_TRUE(ids().empty());
  EXPECT_EQ(title(), i18n::tr("ui.memories.option_connection") + " (0)");

  on_filter_memories(shell_, "all");
  EXPECT_EQ(ids(), (std::vector<std::string>{"r_new", "a_mid", "r_old"}));
  EXPECT_EQ(title(), i18n::tr("ui.memories.all_title") + " (3)");
  EXPECT_EQ(status(), "kept");
  // Filtering rebuilds the list on its own and never calls the refresh hook.
  EXPECT_EQ(refreshes_, 0);
}

TEST_F(MemoriesScreen, RootCallbacksReachTheHandlersAndAGoneWindowIsLeftAlone) {
  // Wires the root's store_memory and filter_memories callbacks to the handlers, with the clock
  // given here.
  register_memories_screen(shell_, readings({at(42'000)}));
  fill_form("Via the window", "", "", "", "snapshot");
  QMetaObject::invokeMethod(harness_->root(), "store_memory");
  EXPECT_TRUE(vault::load_memory(new_memory_id(at(42'000))).ok());
  QMetaObject::invokeMethod(harness_->root(), "filter_memories", Q_ARG(QString, QStringLiteral("snapshot")));
  EXPECT_EQ(shell_.get_text("memories_filter"), "snapshot");
  EXPECT_EQ(shell_.get("memory_rows").toList().size(), 1);

  // Destroying the harness destroys the root window. The handlers must then do nothing: no memory
  // is stored at 43'000, and the count stays at the single memory stored above.
  harness_.reset();
  EXPECT_FALSE(shell_.alive());
  on_store_memory(shell_, readings({at(43'000)}));
  on_filter_memories(shell_, "all");
  EXPECT_FALSE(vault::load_memory(new_memory_id(at(43'000))).ok());
  EXPECT_EQ(memory_file_count(), 1u);
}

}  // namespace
}  // namespace kw::ui
