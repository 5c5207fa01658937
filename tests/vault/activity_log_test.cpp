/*
 * Tests the vault's activity log. append_activity adds an entry to the sealed activity.enc,
 * load_activity reads it back, and clear_activity_log empties it. The tests cover the compact JSON
 * written, trimming to the newest kActivityCap entries, and bounding titles and sources to
 * kActivityTextChars characters. They also cover silent no-ops while locked or without vault.json,
 * deferred writes inside nested ActivityBatch scopes, and setting a damaged file aside.
 * StoreFixture supplies the data directory, lock/unlock, seal and plaintext for writing and
 * reading the sealed file directly, and the captured log records.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/files.h"
#include "vault/activity_log.h"
#include "vault/memory_store.h"
#include "vault/stores_fixture.h"

namespace kw::vault {
namespace {

namespace fs = std::filesystem;
using test::StoreFixture;

// Adds seed, which replaces the log with n entries whose details "seed 0", "seed 1", … show which
// ones survived trimming.
class ActivityLogTest : public StoreFixture {
 protected:
  // Stores `n` entries numbered 0 .. n-1 as the current log.
  void seed(std::size_t n) {
    std::vector<ActivityEntry> entries;
    for (std::size_t i = 0; i < n; ++i) {
      entries.push_back({"2024-01-01T00:00:00+00:00", ActivityAction::VaultUnlocked,
                         "seed " + std::to_string(i)});
    }
    // Writing through write_activity_log and seal bypasses append_activity, so nothing is trimmed
    // or cut while seeding.
    auto text = write_activity_log(entries);
    ASSERT_TRUE(text.ok());
    // Overwrites whatever an earlier loop iteration left, so each case starts from exactly n
    // entries.
    seal(kActivityFile, *text);
  }
};

TEST_F(ActivityLogTest, FirstAppendCreatesTheLogInItsCompactForm) {
  // With no file yet, loading fails with a read error rather than returning an empty list.
  auto before = load_activity();
  ASSERT_FALSE(before.ok());
  EXPECT_EQ(before.error().rfind("Cannot read activity.enc: ", 0), 0u) << before.error();

  ASSERT_TRUE(append_activity(ActivityAction::VaultCreated, activity_detail::kVaultCreated).ok());
  const std::string text = plaintext(kActivityFile);
  auto entries = activity_from_json(text);
  ASSERT_TRUE(entries.ok()) << entries.error();
  ASSERT_EQ(entries->size(), 1u);
  const std::string& ts = (*entries)[0].timestamp;
  // The exact text pins the compact form: no white space, keys in timestamp, action, detail order,
  // and the action written as its snake_case name. The timestamp is taken from the entry because
  // it is the time of the append.
  EXPECT_EQ(text, "[{\"timestamp\":\"" + ts +
                      "\",\"action\":\"vault_created\",\"detail\":\"Vault created and auto-unlocked\"}]");
  EXPECT_TRUE(ts.size() > 6 && ts.compare(ts.size() - 6, 6, "+00:00") == 0) << ts;
}

TEST_F(ActivityLogTest, AppendKeepsExactlyTheNewestThousand) {
  struct Case {
    std::size_t seeded;
    std::size_t first_kept;  // number of the oldest seeded entry left
  };
  // Traced for 1005: 1005 seeded plus one appended is 1006, and trimming to 1000 drops the six
  // oldest, so "seed 6" is first. With 999 nothing is dropped, and in every case index 998 holds
  // the last seeded entry because index 999 is the new one.
  for (Case c : {Case{999, 0}, Case{1000, 1}, Case{1005, 6}}) {
    SCOPED_TRACE(c.seeded);
    seed(c.seeded);
    ASSERT_TRUE(append_activity(ActivityAction::MemoryDeleted, "newest").ok());
    auto log = load_activity();
    ASSERT_TRUE(log.ok()) << log.error();
    ASSERT_EQ(log->size(), 1000u);
    EXPECT_EQ(log->front().detail, "seed " + std::to_string(c.first_kept));
    EXPECT_EQ((*log)[998].detail, "seed " + std::to_string(c.seeded - 1));
    EXPECT_EQ(log->back().detail, "newest");
    EXPECT_EQ(log->back().action, ActivityAction::MemoryDeleted);
  }
}

// Builds n copies of unit; used to make texts far over the bound.
std::string repeat(std::string_view unit, std::size_t n) {
  std::string out;
  out.reserve(unit.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += unit;
  return out;
}

// An entry names a title and a source within the bound: what the program writes now, and what
// an older build wrote, once the log is next written. The memory itself keeps its whole title.
TEST_F(ActivityLogTest, EntriesNameTitlesAndSourcesWithinTheBound) {
  // The expected form of an over-long title: kActivityTextChars "T" characters followed by an
  // ellipsis.
  const std::string cut_t = repeat("T", kActivityTextChars) + "\u2026";
  struct Case {
    ActivityAction action;
    std::string written;  // by an older build
    std::string kept;
  };
  // The cut counts characters, not bytes. 301 four-byte emoji keep 300 plus an ellipsis, and 300
  // two-byte "é" stay whole. In the inbox rows the title and source are cut separately, and the
  // last "' from " separates them: the 409-character title "a' from b" plus 400 "T" keeps its 9
  // leading characters and 291 "T".
  const std::vector<Case> cases = {
      {ActivityAction::MemoryStored, "Stored: " + repeat("T", 5'000'000), "Stored: " + cut_t},
      // Cut on a character boundary, four-byte characters included.
      {ActivityAction::MemoryStored, "Stored: " + repeat("\U0001F600", 301),
       "Stored: " + repeat("\U0001F600", 300) + "\u2026"},
      {ActivityAction::MemoryStored,
       "Accepted inbox item '" + repeat("\u00E9", 1000) + "' from " + repeat("S", 1'000'000),
       "Accepted inbox item '" + repeat("\u00E9", 300) + "\u2026' from " +
           repeat("S", kActivityTextChars) + "\u2026"},
      // A title that holds the words that come before the source.
      {ActivityAction::MemoryStored,
       "Accepted inbox item 'a' from b" + repeat("T", 400) + "' from Tidemark",
       "Accepted inbox item '" + ("a' from b" + repeat("T", 291)) + "\u2026' from Tidemark"},
      // At the bound (and over it in bytes): whole.
      {ActivityAction::MemoryStored, "Stored: " + repeat("\u00E9", 300),
       "Stored: " + repeat("\u00E9", 300)},
      // Details that name no title or source are not the log's to cut.
      {ActivityAction::MemoryDeleted, "Deleted memory: " + repeat("x", 400),
       "Deleted memory: " + repeat("x", 400)},
      {ActivityAction::MemoryStored, "Rejected inbox item '" + repeat("x", 400) + "'",
       "Rejected inbox item '" + repeat("x", 400) + "'"},
  };
  // The old entries are sealed directly with uncut details; they are cut only when the log is next
  // written, here by the append that save_memory makes.
  std::vector<ActivityEntry> old;
  for (const Case& c : cases) old.push_back({"2024-01-01T00:00:00+00:00", c.action, c.written});
  auto text = write_activity_log(old);
  ASSERT_TRUE(text.ok());
  seal(kActivityFile, *text);

  // The next entry, by the memory store, names its title within the bound too.
  Memory m;
  // The two-million-character title makes save_memory's own MemoryStored entry exercise the bound.
  m.id = "huge";
  m.kind = MemoryKind::Achievement;
  m.title = repeat("T", 2'000'000);
  m.content = json::object();
  m.created_at = m.updated_at = "2024-05-01T09:30:00+00:00";
  m.source = "manual";
  ASSERT_TRUE(save_memory(m).ok());

  auto log = load_activity();
  ASSERT_TRUE(log.ok()) << log.error();
  ASSERT_EQ(log->size(), cases.size() + 1);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ((*log)[i].detail, cases[i].kept);
    EXPECT_EQ((*log)[i].action, cases[i].action);
  }
  EXPECT_EQ(log->back().detail, "Stored: " + cut_t);
  // Staying under 16 KiB shows that none of the megabyte-long details were written back whole.
  EXPECT_LT(plaintext(kActivityFile).size(), 16u * 1024);
  auto stored = load_memory("huge");
  ASSERT_TRUE(stored.ok());
  // Only the log entry is bounded; the stored memory keeps its whole title.
  EXPECT_EQ(stored->title, m.title);
  // accepted_inbox_item applies the same cut when it builds a detail, so new entries arrive
  // already within the bound.
  EXPECT_EQ(activity_detail::accepted_inbox_item(m.title, "Tidemark"),
            "Accepted inbox item '" + cut_t + "' from Tidemark");
}

TEST_F(ActivityLogTest, AppendDoesNothingWhileLockedOrWithoutAVaultRecord) {
  // While locked, append reports success yet writes nothing and creates no file, whereas load
  // reports the lock as an error.
  lock();
  EXPECT_TRUE(append_activity(ActivityAction::VaultLocked, "x").ok());
  EXPECT_FALSE(fs::exists(data() / kActivityFile));
  auto locked = load_activity();
  ASSERT_FALSE(locked.ok());
  EXPECT_EQ(locked.error(), "Vault is locked");

  unlock();
  fs::remove(data() / "vault.json");
  // Without vault.json, append is again a successful no-op that creates no file.
  EXPECT_TRUE(append_activity(ActivityAction::VaultLocked, "x").ok());
  EXPECT_FALSE(fs::exists(data() / kActivityFile));
}

// A batch's entries reach the log in one write when the outermost batch ends, in order and under
// the cap; until then the log is as it was. An entry made while the vault is locked is not kept.
TEST_F(ActivityLogTest, ABatchWritesItsEntriesTogetherWhenTheOutermostEnds) {
  // 998 seeded plus the three entries kept from the batch make 1001, so the cap drops "seed 0" and
  // "seed 1" becomes the front. The entry made while locked is not counted.
  seed(998);
  const std::string before = file_bytes(data() / kActivityFile);
  {
    const ActivityBatch outer;
    EXPECT_TRUE(append_activity(ActivityAction::MemoryStored, "one").ok());
    {
      // Ending this inner batch does not write; only the outermost batch writes.
      const ActivityBatch inner;
      EXPECT_TRUE(append_activity(ActivityAction::MemoryStored, "two").ok());
    }
    lock();
    EXPECT_TRUE(append_activity(ActivityAction::MemoryStored, "while locked").ok());
    unlock();
    EXPECT_TRUE(append_activity(ActivityAction::MemoryDeleted, "three").ok());
    // Up to here the file bytes are unchanged, even after the lock and unlock in the middle.
    EXPECT_EQ(file_bytes(data() / kActivityFile), before);
  }
  auto log = load_activity();
  ASSERT_TRUE(log.ok()) << log.error();
  ASSERT_EQ(log->size(), kActivityCap);
  EXPECT_EQ(log->front().detail, "seed 1");
  std::vector<std::string> last;
  for (auto e = log->end() - 3; e != log->end(); ++e) {
    last.push_back(std::string(action_name(e->action)) + " " + e->detail);
  }
  EXPECT_EQ(last, (std::vector<std::string>{"memory_stored one", "memory_stored two",
                                            "memory_deleted three"}));

  // A batch that recorded nothing writes nothing.
  const std::string after = file_bytes(data() / kActivityFile);
  { const ActivityBatch empty; }
  EXPECT_EQ(file_bytes(data() / kActivityFile), after);

  // A long batch writes what it keeps whenever it holds a full batch: a crash in the middle of
  // it loses fewer entries than that.
  {
    const ActivityBatch long_batch;
    // kActivityBatchEntries - 1 appends stay held. The next one, "full", fills the batch and
    // forces a write, so the last kActivityBatchEntries entries run from "kept 1" to "full". "at
    // the end" is then held again until the batch ends.
    for (std::size_t i = 1; i < kActivityBatchEntries; ++i) {
      (void)append_activity(ActivityAction::MemoryStored, "kept " + std::to_string(i));
    }
    EXPECT_EQ(file_bytes(data() / kActivityFile), after);
    (void)append_activity(ActivityAction::MemoryStored, "full");
    auto written = load_activity();
    ASSERT_TRUE(written.ok()) << written.error();
    EXPECT_EQ(written->back().detail, "full");
    EXPECT_EQ((written->end() - kActivityBatchEntries)->detail, "kept 1");
    (void)append_activity(ActivityAction::MemoryStored, "at the end");
    EXPECT_EQ(load_activity()->back().detail, "full");
  }
  EXPECT_EQ(load_activity()->back().detail, "at the end");
}

TEST_F(ActivityLogTest, AnUnreadableLogIsSetAsideAndANewLogStarts) {
  std::vector<std::string> damaged;
  // Collects the contents of every activity.enc.damaged-* file, sorted, so each case can check
  // that all earlier set-aside files still exist unchanged.
  auto set_aside = [] {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(data())) {
      const std::string name = e.path().filename().string();
      if (name.rfind("activity.enc.damaged-", 0) == 0) out.push_back(file_bytes(e.path()));
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  // Writes raw bytes without sealing, so the file is not an envelope or does not open.
  auto write_garbage = [&](const std::string& bytes) {
    ASSERT_TRUE(write_file_atomic(data() / kActivityFile, bytes).ok());
  };
  // Seals text that opens but is not a valid log.
  auto seal_garbage = [&](const std::string& text) { seal(kActivityFile, text); };
  struct Case {
    const char* name;
    std::function<void()> damage;
  };
  // Four stages of damage: not an envelope, an envelope that fails to open, opened text that is
  // not a list, and opened text that is not UTF-8.
  const std::vector<Case> cases = {
      {"not an envelope", [&] { write_garbage("garbage"); }},
      {"an envelope that does not open",
       [&] { write_garbage("{\"salt\":\"\",\"nonce\":\"00\",\"ciphertext\":\"\"}"); }},
      {"opens but is not a list", [&] { seal_garbage("{\"not\":\"a list\"}"); }},
      {"opens but is not UTF-8", [&] { seal_garbage("[\"\xC0\"]"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.damage();
    damaged.push_back(file_bytes(data() / kActivityFile));
    std::sort(damaged.begin(), damaged.end());
    // Clearing the captured records means only this case's warning is counted.
    records_.clear();
    // This append finds the damaged file, moves it aside, warns once and starts a new log holding
    // only its own entry.
    ASSERT_TRUE(append_activity(ActivityAction::VaultUnlocked, "after damage").ok());
    auto log = load_activity();
    ASSERT_TRUE(log.ok()) << log.error();
    ASSERT_EQ(log->size(), 1u);
    EXPECT_EQ((*log)[0].detail, "after damage");
    EXPECT_EQ(set_aside(), damaged) << "every damaged log kept, none overwritten";
    auto warnings = records_at(log::Level::Warn);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].target, kActivityLogTarget);
    EXPECT_EQ(warnings[0].message.rfind("Damaged activity.enc moved aside to ", 0), 0u)
        << warnings[0].message;
  }
}

TEST_F(ActivityLogTest, ReadingAcceptsTheArrayFormAndRefusesBadEntries) {
  // The first entry uses the array form [timestamp, action, detail]. The second uses the object
  // form in another key order with an extra key, which is ignored.
  seal(kActivityFile,
       R"([["2024-01-01T00:00:00+00:00","memory_read","r"],)"
       R"({"detail":"d","action":"profile_updated","timestamp":"t","more":1}])");
  auto log = load_activity();
  ASSERT_TRUE(log.ok()) << log.error();
  ASSERT_EQ(log->size(), 2u);
  EXPECT_EQ((*log)[0].action, ActivityAction::MemoryRead);
  EXPECT_EQ((*log)[1].action, ActivityAction::ProfileUpdated);
  EXPECT_EQ((*log)[1].detail, "d");

  struct Case {
    std::string text;
    std::string error_part;
  };
  // Each bad entry fails the whole load with "Activity deserialize: " and a message naming the
  // fault, such as an unknown action, a missing or duplicate field, a wrong type or a short array.
  for (const Case& c : std::vector<Case>{
           {R"([{"timestamp":"t","action":"memory_eaten","detail":"d"}])", "unknown variant `memory_eaten`"},
           {R"([{"timestamp":"t","action":"memory_read"}])", "missing field `detail`"},
           {R"([{"timestamp":"t","action":"memory_read","detail":"d","detail":"e"}])", "duplicate field"},
           {R"([{"timestamp":1,"action":"memory_read","detail":"d"}])", "ActivityEntry"},
           {R"([["t","memory_read"]])", "struct ActivityEntry with 3 elements"},
       }) {
    SCOPED_TRACE(c.text);
    seal(kActivityFile, c.text);
    auto bad = load_activity();
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().rfind("Activity deserialize: ", 0), 0u) << bad.error();
    EXPECT_NE(bad.error().find(c.error_part), std::string::npos) << bad.error();
  }
  // Invalid UTF-8 gives its own exact error, without the deserialize prefix.
  seal(kActivityFile, "[\"\xC0\"]");
  auto bad = load_activity();
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), "Invalid UTF-8 in activity");
}

// Unlike append, clearing reports a locked vault or a missing vault.json as an error, and in both
// cases leaves the sealed file byte for byte as it was.
TEST_F(ActivityLogTest, ClearingWritesAnEmptyListOnlyWhileUnlocked) {
  seed(3);
  ASSERT_TRUE(clear_activity_log().ok());
  EXPECT_EQ(plaintext(kActivityFile), "[]");

  seed(2);
  const std::string sealed = file_bytes(data() / kActivityFile);
  lock();
  Status locked = clear_activity_log();
  ASSERT_FALSE(locked.ok());
  EXPECT_EQ(locked.error(), "Vault is locked");
  EXPECT_EQ(file_bytes(data() / kActivityFile), sealed);

  unlock();
  fs::remove(data() / "vault.json");
  Status no_record = clear_activity_log();
  ASSERT_FALSE(no_record.ok());
  EXPECT_EQ(no_record.error().rfind("Cannot read vault.json: ", 0), 0u) << no_record.error();
  EXPECT_EQ(file_bytes(data() / kActivityFile), sealed);
}

}  // namespace
}  // namespace kw::vault
