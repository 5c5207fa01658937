// Memory rows and the list heading, from a small unlocked vault; the content summary rules;
// the sharing rows and counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "i18n/i18n.h"
#include "ui/app_shell/controller.h"
#include "ui/app_shell/memory_rows.h"
#include "ui/app_shell/refresh.h"
#include "ui/app_shell/store_views.h"
#include "ui/app_shell/vault_handlers.h"
#include "ui/app_shell/sharing_rows.h"
#include "vault/memory_cache.h"
#include "vault/memory_store.h"
#include "vault/sharing.h"
#include "vault/stores_fixture.h"

namespace kw::ui {
namespace {

// Builds a memory titled "Title <id>" with a fixed created_at, source "manual" and tags work and
// growth. The tests read the source back in the row meta and the tags as "work, growth".
vault::Memory memory(std::string id, vault::MemoryKind kind, std::string updated_at,
                     json content = json::object()) {
  vault::Memory m;
  m.id = std::move(id);
  m.kind = kind;
  m.title = "Title " + m.id;
  m.content = std::move(content);
  m.created_at = "2026-01-01T00:00:00+00:00";
  m.updated_at = std::move(updated_at);
  m.tags = {"work", "growth"};
  m.source = "manual";
  return m;
}

TEST(MemoryContentSummary, FollowsTheRulesInOrder) {
  struct Case {
    const char* name;
    const char* content;
    std::string summary;
  };
  // Top-level text comes back untrimmed, while numbers, null and lists give empty text. In an
  // object, a blank or non-text value under a preferred key passes on, and a found value is
  // trimmed; detail wins over the other key a. Category labels join with a bullet, skipping
  // entries without a label. Courses give the first course's code, plus its title when present. A
  // course that is not an object falls to the any-entry rule, where a list yields its first three
  // text items joined by commas and a list without text passes on.
  const Case cases[] = {
      {"text untrimmed", R"("  spaced  ")", "  spaced  "},
      {"number", "5", ""},
      {"null", "null", ""},
      {"list", R"(["a"])", ""},
      {"blank description passes", R"({"description": " ", "summary": "  Hi  "})", "Hi"},
      {"number passes", R"({"why": 3, "notes": "n"})", "n"},
      {"preferred before others", R"({"a": "first key", "detail": "d"})", "d"},
      {"categories", R"({"categories": [{"label": "A"}, {"x": 1}, "bare", {"label": "C"}]})",
       "A \u2022 C"},
      {"course code only",
       R"({"categories": [{"x": 1}], "courses": [{"course_code": "C1"}]})", "C1"},
      {"course code and title", R"({"courses": [{"course_code": "C1", "course_title": "Math"},
                                                {"course_code": "C2"}]})",
       "C1 Math"},
      {"course not an object: any entry", R"({"courses": ["C1"]})", "C1"},
      {"any entry list", R"({"courses": [], "b": ["x", 1, "y", "z", "w"], "a": 4})", "x, y, z"},
      {"any entry text trimmed", R"({"b": " second ", "a": [1, 2]})", "second"},
      {"nothing", R"({"a": [1, 2], "b": "   "})", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(memory_content_summary(json::parse(c.content)), c.summary) << c.name;
  }
}

class MemoryRowsTest : public test::StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    i18n::reset_i18n_table_for_test();  // no table in the test's folders: keys show as keys
  }
  // A failing save names the memory's id.
  void save(const vault::Memory& m) { ASSERT_TRUE(vault::save_memory(m).ok()) << m.id; }
};

TEST_F(MemoryRowsTest, RowsFollowTheListingAndTheFilter) {
  // The listing orders by the updated_at text. m3 "2026-03-06" beats m2 "2026-03-05T10..." at the
  // tenth character, and m4's bare "2026-03", a prefix of the others, comes last.
  save(memory("m1", vault::MemoryKind::Evidence, "2026-03-04T10:00:00+00:00",
              json::parse(R"({"description": "proof"})")));
  save(memory("m2", vault::MemoryKind::Achievement, "2026-03-05T10:00:00+00:00"));
  save(memory("m3", vault::MemoryKind::Evidence, "2026-03-06"));
  save(memory("m4", vault::MemoryKind::Evidence, "2026-03"));

  auto all = memories_rows("all");
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].item_id, "m3");
  EXPECT_EQ(all[3].item_id, "m4");  // "2026-03" sorts lowest

  auto evidence = memories_rows("evidence");
  ASSERT_EQ(evidence.size(), 3u);
  EXPECT_EQ(evidence[0].item_id, "m3");
  EXPECT_EQ(evidence[1].item_id, "m1");
  // A list row's meta joins the kind key, the source and the first ten characters of updated_at
  // with bullets, and m4's seven-character "2026-03" is shown whole. The summary "proof" comes
  // from description.
  EXPECT_EQ(evidence[1], (MemoryRow{"📎", "m1", "ui.kind.evidence • manual • 2026-03-04", "proof",
                                    "work, growth", "Title m1"}));
  EXPECT_EQ(evidence[2].meta, "ui.kind.evidence • manual • 2026-03");

  // The filter compares exactly: "Evidence" with a capital matches nothing, and the heading then
  // falls back to the all title with 0.
  EXPECT_TRUE(memories_rows("Evidence").empty());
  EXPECT_EQ(memories_list_title_text("all"), "ui.memories.all_title (4)");
  EXPECT_EQ(memories_list_title_text("evidence"), "ui.memories.option_evidence (3)");
  EXPECT_EQ(memories_list_title_text("snapshot"), "ui.memories.option_snapshot (0)");
  EXPECT_EQ(memories_list_title_text("Evidence"), "ui.memories.all_title (0)");

  auto recent = recent_memory_rows(vault::list_memories());
  ASSERT_EQ(recent.size(), 4u);
  // Recent rows join kind and updated_at with " - " instead of bullets and leave out the source.
  EXPECT_EQ(recent[0], (MemoryRow{"📎", "m3", "ui.kind.evidence - 2026-03-06", "", "work, growth",
                                  "Title m3"}));

  lock();
  // Once locked, no rows are built and the heading counts 0.
  EXPECT_TRUE(memories_rows("all").empty());
  EXPECT_EQ(memories_list_title_text("all"), "ui.memories.all_title (0)");
}

// Rows are reused for memories the listing handed out before; a memory that changed, was
// read again or came back after a lock must show its own texts, never a row built earlier.
TEST_F(MemoryRowsTest, RowsFollowEveryChangeOfTheMemories) {
  constexpr int kMemories = 6;
  for (int i = 0; i < kMemories; ++i) {
    save(memory("m" + std::to_string(i), vault::kMemoryKinds[i % 6],
                "2026-03-0" + std::to_string(i + 1) + "T10:00:00+00:00"));
  }
  auto expected_rows = [] {
    std::vector<MemoryRow> rows;
    for (const vault::Memory& m : vault::list_memories()) rows.push_back(memory_row(m));
    return rows;
  };
  ASSERT_EQ(memories_rows("all").size(), static_cast<std::size_t>(kMemories));
  // Each round rewrites memory (round * 5) % 6, walking 0, 5, 4, 3, 2, 1 and repeating. Its
  // updated_at day is 10 + round, so the changed memory is always the newest, and every fourth
  // round also locks and unlocks. Reused rows must equal rows built fresh by memory_row from the
  // current listing.
  for (int round = 0; round < 24; ++round) {
    const std::string id = "m" + std::to_string((round * 5) % kMemories);
    vault::Memory changed = memory(id, vault::kMemoryKinds[round % 6],
                                   "2026-04-" + std::to_string(10 + round) + "T10:00:00+00:00",
                                   json::parse(R"({"text": "round )" + std::to_string(round) + "\"}"));
    changed.title = "Round " + std::to_string(round);
    save(changed);
    if (round % 4 == 3) {
      lock();
      unlock();
    }
    SCOPED_TRACE("round " + std::to_string(round));
    EXPECT_EQ(memories_rows("all"), expected_rows());
    const auto kind = std::string(vault::kind_name(changed.kind));
    const auto filtered = memories_rows(kind);
    ASSERT_FALSE(filtered.empty());
    // The newest row of the changed kind must carry the title just saved.
    EXPECT_EQ(filtered.front().title, QString::fromStdString(changed.title));
  }
}

TEST_F(MemoryRowsTest, RecentMemoriesAreTheFiveNewest) {
  std::vector<vault::Memory> listing;
  for (int i = 0; i < 7; ++i) {
    // All seven share updated_at "t", so the listing order stays as given.
    listing.push_back(memory("m" + std::to_string(i), vault::MemoryKind::Snapshot, "t"));
  }
  auto recent = recent_memory_rows(listing);
  ASSERT_EQ(recent.size(), 5u);
  // Five rows come back and the fifth is m4, so the first five of the given listing are taken.
  EXPECT_EQ(recent[4].item_id, "m4");
  EXPECT_EQ(recent[0].icon, "📸");
}

TEST_F(MemoryRowsTest, SharingRowsKeepStoredOrderAndCountByLevel) {
  save(memory("m1", vault::MemoryKind::Evidence, "2026-03-04"));
  std::vector<vault::ShareRule> rules(3);
  // There are three rules of three levels: one for a memory that does not exist, two for m1.
  rules[0].memory_id = "gone";
  rules[0].level = vault::ShareLevel::Revoked;
  rules[0].targets = {};
  rules[1].memory_id = "m1";
  rules[1].level = vault::ShareLevel::Private;
  rules[1].targets = {"Ann", "Bo"};
  rules[2].memory_id = "m1";
  rules[2].level = vault::ShareLevel::Shared;
  rules[2].targets = {"Cy"};
  for (auto& r : rules) r.updated_at = "2026-03-04T00:00:00+00:00";
  ASSERT_TRUE(vault::save_share_rules(rules).ok());

  auto rows = sharing_rows();
  ASSERT_EQ(rows.size(), 3u);
  // A rule whose memory is missing uses its memory_id as the title. A revoked rule offers restore,
  // shows no targets and uses the red color.
  EXPECT_EQ(rows[0], (SharingRow{"sharing.action.restore", "gone", "sharing.kind.memory",
                                 "sharing.level.revoked", "sharing.targets.none", "gone",
                                 QColor("#D44040")}));
  // A private rule offers share, joins its targets with commas and takes the memory's title.
  EXPECT_EQ(rows[1], (SharingRow{"sharing.action.share", "m1", "sharing.kind.memory",
                                 "sharing.level.private", "Ann, Bo", "Title m1",
                                 QColor("#7A8A9F")}));
  // A shared rule offers revoke, shown in green.
  EXPECT_EQ(rows[2].action, "sharing.action.revoke");
  EXPECT_EQ(rows[2].level_color, QColor("#4ADE80"));
  // One rule per level gives 1 in each count.
  EXPECT_EQ(sharing_counts(), (SharingCounts{1, 1, 1}));

  lock();
  EXPECT_TRUE(sharing_rows().empty());
  EXPECT_EQ(sharing_counts(), (SharingCounts{0, 0, 0}));
}

TEST_F(MemoryRowsTest, NoSharingFileGivesNoRows) {
  // Without any saved rules, there are no rows and all counts are zero.
  EXPECT_TRUE(sharing_rows().empty());
  EXPECT_EQ(sharing_counts(), (SharingCounts{0, 0, 0}));
}

TEST_F(MemoryRowsTest, LockingForgetsTheRowsBuiltFromTheMemories) {
  install_controller();
  save(memory("m1", vault::MemoryKind::Evidence, "2026-03-01T10:00:00+00:00"));
  save(memory("m2", vault::MemoryKind::Snapshot, "2026-03-02T10:00:00+00:00"));
  ASSERT_EQ(memories_rows("all").size(), 2u);
  // built_rows_for_test counts rows kept for reuse: one per listed memory after building, none
  // after a lock.
  EXPECT_EQ(built_rows_for_test(), 2u);
  lock();
  EXPECT_EQ(built_rows_for_test(), 0u);
  // Empty callbacks replace the refresh hook, the view builders and the cache drop listener before
  // the test ends.
  set_refresh_hook({});
  set_sharing_view_builder({});
  set_memory_list_view_builder({});
  set_vault_panel_builder({});
  set_trust_line_builder({});
  vault::set_memory_cache_drop_listener({});
}

}  // namespace
}  // namespace kw::ui
