// The memory list's rows and heading, and the text helpers under them.

#include "ui/app_shell/memory_rows.h"

#include <gtest/gtest.h>

#include "app_shell/memories_test_vault.h"
#include "i18n/i18n.h"
#include "vault/data_files.h"
#include "vault/session_key.h"

namespace kw::ui {
namespace {

// Wraps json::parse so the cases can be written as raw JSON text.
json parse(const char* text) { return json::parse(text); }

TEST(MemoryRows, SummaryIsTheFirstRuleThatGivesAText) {
  // The cases pin down the rule order. A string body is returned untrimmed. Then come keys such as
  // summary, notes and text, which are trimmed and skipped when blank (detail is not one of them).
  // Then category labels joined with bullets, then the first course's code and title, then up to
  // three strings from a string array, then any other string value. Numbers, booleans, null,
  // top-level arrays and empty objects give empty text.
  const std::pair<const char*, const char*> cases[] = {
      {R"("  spaced text  ")", "  spaced text  "},
      {R"({"description": "   ", "summary": "  Hi  "})", "Hi"},
      {R"({"why": 3, "notes": "n"})", "n"},
      {R"({"detail": "d", "text": "t"})", "t"},
      {R"({"categories": [{"label": "A"}, {"name": "B"}, "bare", {"label": "C"}]})", "A \u2022 C"},
      {R"({"categories": [{"x": 1}], "courses": [{"course_code": "C1"}]})", "C1"},
      {R"({"courses": [{"course_code": "C1", "course_title": "Algebra"}, {"course_code": "C2"}]})",
       "C1 Algebra"},
      {R"({"courses": [], "b": ["x", 1, "y", "z", "w"], "a": 5})", "x, y, z"},
      {R"({"a": [1, 2], "b": "  "})", ""},
      {R"({"z": " last ", "b": {"nested": "no"}, "m": [true]})", "last"},
      {R"({"courses": [1], "k": "v"})", "v"},
      {R"({"courses": ["not an object"], "k": "v"})", "not an object"},
      {"42", ""},
      {"null", ""},
      {"true", ""},
      {R"(["a", "b"])", ""},
      {"{}", ""},
  };
  for (const auto& [content, summary] : cases) {
    EXPECT_EQ(memory_content_summary(parse(content)), summary) << content;
  }
}

// created_at and updated_at both take the given text, which some cases make short or malformed to
// test how the date is cut.
vault::Memory memory(const char* id, vault::MemoryKind kind, const char* updated_at,
                     const char* source = "manual") {
  vault::Memory m;
  m.id = id;
  m.kind = kind;
  m.title = std::string("Title ") + id;
  m.content = json::object({{"description", "about " + std::string(id)}});
  m.created_at = updated_at;
  m.updated_at = updated_at;
  m.tags = {"one", "two"};
  m.source = source;
  return m;
}

TEST(MemoryRows, RowsFollowTheFilterAndKeepTheListOrder) {
  // The input is not sorted by date, and the row builder must keep this order as it is, with e2
  // listed after e1.
  const std::vector<vault::Memory> memories = {
      memory("e1", vault::MemoryKind::Evidence, "2026-03-04T10:00:00+00:00", "scanner"),
      memory("r1", vault::MemoryKind::Reflection, "2026-03-03T10:00:00+00:00"),
      memory("e2", vault::MemoryKind::Evidence, "2026-03", "scanner"),
      memory("c1", vault::MemoryKind::Connection, "2026-03-0\u00E9T10", "x"),
  };
  auto all = memories_rows(memories, "all");
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].icon, "📎");
  EXPECT_EQ(all[0].item_id, "e1");
  EXPECT_EQ(all[0].title, "Title e1");
  EXPECT_EQ(all[0].summary, "about e1");
  EXPECT_EQ(all[0].tag_text, "one, two");
  EXPECT_EQ(all[0].meta.toStdString(),
            kind_display_name(vault::MemoryKind::Evidence) + " \u2022 scanner \u2022 2026-03-04");
  EXPECT_EQ(all[1].icon, "💭");
  // A short updated_at is shown whole; a cut inside a character ends before it.
  EXPECT_TRUE(all[2].meta.endsWith(" \u2022 2026-03"));
  // "2026-03-0" is 9 bytes, and é takes bytes 10 and 11, so a 10-byte cut would split it; the date
  // therefore stops after byte 9.
  EXPECT_TRUE(all[3].meta.endsWith(" \u2022 2026-03-0")) << all[3].meta.toStdString();

  auto evidence = memories_rows(memories, "evidence");
  ASSERT_EQ(evidence.size(), 2u);
  EXPECT_EQ(evidence[0].item_id, "e1");
  EXPECT_EQ(evidence[1].item_id, "e2");
  // Filters match kind names exactly, so a capitalised or empty filter matches nothing.
  EXPECT_TRUE(memories_rows(memories, "Evidence").empty());
  EXPECT_TRUE(memories_rows(memories, "").empty());

  EXPECT_EQ(memories_list_title_text(memories, "all"), i18n::tr("ui.memories.all_title") + " (4)");
  EXPECT_EQ(memories_list_title_text(memories, "evidence"),
            i18n::tr("ui.memories.option_evidence") + " (2)");
  EXPECT_EQ(memories_list_title_text(memories, "snapshot"),
            i18n::tr("ui.memories.option_snapshot") + " (0)");
  // An unknown filter falls back to the all heading and counts zero rows.
  EXPECT_EQ(memories_list_title_text(memories, "Evidence"), i18n::tr("ui.memories.all_title") + " (0)");

  const std::pair<vault::MemoryKind, const char*> icons[] = {
      {vault::MemoryKind::Achievement, "🏆"}, {vault::MemoryKind::Evidence, "📎"},
      {vault::MemoryKind::Reflection, "💭"},  {vault::MemoryKind::Aspiration, "🎯"},
      {vault::MemoryKind::Snapshot, "📸"},    {vault::MemoryKind::Connection, "🔗"}};
  for (const auto& [kind, icon] : icons) EXPECT_EQ(kind_icon(kind), icon);
  EXPECT_EQ(kind_display_name(vault::MemoryKind::Snapshot), i18n::tr("ui.kind.snapshot"));
}

TEST(MemoryRows, AStoredVaultIsReadAfreshAndALockedOneGivesNothing) {
  // This test has no fixture, so it builds its own vault and resets the session key at the end.
  kw::test::create_unlocked_vault();

  // These overloads read the vault themselves, and a new vault lists nothing.
  EXPECT_TRUE(memories_rows("all").empty());
  EXPECT_EQ(memories_list_title_text("all"), i18n::tr("ui.memories.all_title") + " (0)");

  ASSERT_TRUE(vault::save_memory(memory("old", vault::MemoryKind::Aspiration, "2026-01-01T00:00:00+00:00")).ok());
  ASSERT_TRUE(vault::save_memory(memory("new", vault::MemoryKind::Aspiration, "2026-02-01T00:00:00+00:00")).ok());
  auto rows = memories_rows("aspiration");
  ASSERT_EQ(rows.size(), 2u);
  // Read from the vault, the rows come newest first by updated_at, while the list overload keeps
  // the order it is given.
  EXPECT_EQ(rows[0].item_id, "new");
  EXPECT_EQ(rows[1].item_id, "old");
  EXPECT_EQ(memories_list_title_text("aspiration"), i18n::tr("ui.memories.option_aspiration") + " (2)");

  // A locked vault reads as empty instead of failing.
  vault::clear_session_key();
  EXPECT_TRUE(memories_rows("all").empty());
  EXPECT_EQ(memories_list_title_text("all"), i18n::tr("ui.memories.all_title") + " (0)");
  vault::reset_session_key_for_test();
}

}  // namespace
}  // namespace kw::ui
