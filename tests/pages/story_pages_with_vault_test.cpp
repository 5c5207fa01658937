// The story, evidence and sharing pages in the program's window over a real vault, with the
// shipped texts and the handlers registered as the program registers them: one artifact card
// per memory, the story handlers' lines, the sharing rules read from and written back to the
// vault, and screenshots of the three pages empty and with data.

#include <gtest/gtest.h>

#include <filesystem>

#include "controller/controller_support.h"
#include "pages/page_support.h"
#include "support/text_fit.h"
#include "vault/identity.h"
#include "vault/memory_store.h"
#include "vault/profile.h"
#include "vault/sharing.h"

namespace kw::test {
namespace {

namespace fs = std::filesystem;

// Builds a manual memory whose created and updated stamps are the same value. Each test memory
// gets a distinct stamp, so the listing order follows these stamps. The content is the same short
// text for every memory.
vault::Memory memory(const char* id, vault::MemoryKind kind, const char* title, const char* updated_at) {
  vault::Memory m;
  m.id = id;
  m.kind = kind;
  m.title = title;
  m.content = json("A few words.");
  m.created_at = updated_at;
  m.updated_at = updated_at;
  m.source = "manual";
  return m;
}

// Builds a share rule with a fixed update stamp. The targets vector is moved in, and an empty
// vector stands for a rule with no targets.
vault::ShareRule rule(const char* memory_id, vault::ShareLevel level, std::vector<std::string> targets) {
  vault::ShareRule r;
  r.memory_id = memory_id;
  r.level = level;
  r.targets = std::move(targets);
  r.updated_at = "2026-03-04T10:00:00+00:00";
  return r;
}

class StoryPagesWithVault : public ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    // The shipped texts in place of the marker table.
    fs::remove_all(work_dir() / "data");
    fs::create_directories(work_dir() / "data");
    fs::create_symlink(source_dir() / "data" / "keepwell_i18n.json",
                       work_dir() / "data" / "keepwell_i18n.json");
    // The table is reset only after the link is in place, so that later lookups read the linked
    // shipped file and not a table loaded before it.
    i18n::reset_i18n_table_for_test();
    // The vault is created before the profile is saved. The display name set here is what the
    // record page shows, along with the initials derived from it.
    ASSERT_TRUE(vault::create_vault("correct horse battery").ok());
    vault::OwnerProfile p = vault::default_profile();
    p.display_name = "Ada Lovelace";
    ASSERT_TRUE(vault::save_profile(p).ok());
    // Handlers are registered before the shell texts are applied and before the unlocked flag is
    // set, in that order, as the test body expects them in place when it navigates.
    register_callbacks();
    apply_shell_texts(shell_, context_);
    harness_->set("vault_unlocked", true);
  }

  // An ASSERT failure inside this void helper only leaves the helper, not the calling test. Tests
  // that need to stop must check again after calling it, for example through the page lookup that
  // follows.
  void open(const char* page) {
    raise("navigate", Q_ARG(QString, QString::fromUtf8(page)));
    // The page is laid out when a frame is prepared, and a column whose height changed goes
    // back to its top in a call queued from there: a frame, that call, and the frame after it.
    harness_->grab();
    harness_->process_events();
    harness_->grab();
    ASSERT_EQ(text("active_page"), page);
  }

  QQuickItem* content() const { return harness_->window()->contentItem(); }
  QQuickItem* find(const QString& name) const { return find_item(content(), name); }
  QQuickItem* page(const char* id) const { return find(QStringLiteral("page_") + id); }

  // Collects the text of every item with the given name, in the order find_items returns them. The
  // tests compare these lists against ordered vectors, so that order is part of what they check.
  std::vector<QString> texts_of(const char* name) const {
    std::vector<QString> out;
    for (QQuickItem* item : find_items(content(), name)) out.push_back(text_of(item));
    return out;
  }

  // Saves three memories with increasing updated stamps, so mem_3 is newest and mem_1 oldest. As
  // with open, a failed save ends only this helper.
  static void store_memories() {
    for (const auto& m : {memory("mem_1", vault::MemoryKind::Achievement, "Finished the marathon",
                                 "2026-03-01T08:00:00+00:00"),
                          memory("mem_2", vault::MemoryKind::Reflection, "What the move taught me",
                                 "2026-03-03T20:15:00+00:00"),
                          memory("mem_3", vault::MemoryKind::Evidence, "Certificate of completion",
                                 "2026-03-04T09:00:00+00:00")}) {
      ASSERT_TRUE(vault::save_memory(m).ok());
    }
  }
};

TEST_F(StoryPagesWithVault, StoryPageShowsOneArtifactPerMemoryAndItsHandlersPrintTheirLines) {
  open("record");
  ASSERT_NE(page("record"), nullptr);
  EXPECT_EQ(text_of(find("owner_display_name_text")), "Ada Lovelace");
  // The initials "AL" come from the first letters of "Ada" and "Lovelace" in the saved profile.
  EXPECT_EQ(text_of(find("owner_initials_text")), "AL");
  EXPECT_TRUE(shown(find("artifacts_empty_note")));
  EXPECT_EQ(text_of(find("artifacts_empty_note")).toStdString(), i18n::tr("ui.record.artifacts_empty"));
  EXPECT_TRUE(shown(find("signals_empty_note")));
  EXPECT_TRUE(shown(find("intents_empty_note")));
  EXPECT_EQ(text_of(find_item(page("record"), "page_header_title")).toStdString(),
            i18n::tr("ui.page.record.title"));
  harness_->save_png("story_record_empty");

  store_memories();
  // The page is opened again after storing, so it reads the memories that were just saved.
  open("record");
  // Newest first, as the memory store lists them; the kind's English label; never verified.
  EXPECT_EQ(texts_of("artifact_title"),
            (std::vector<QString>{"Certificate of completion", "What the move taught me",
                                  "Finished the marathon"}));
  // mem_3 (stamp 03-04) comes first and mem_1 (03-01) last, which matches the title order above.
  EXPECT_EQ(texts_of("artifact_type"), (std::vector<QString>{"Evidence", "Reflection", "Achievement"}));
  for (const QString& badge : texts_of("artifact_badge")) {
    EXPECT_EQ(badge.toStdString(), i18n::tr("ui.record.unverified_label"));
  }
  EXPECT_FALSE(shown(find("artifacts_empty_note")));
  harness_->save_png("story_record_with_data");

  // Each click goes through the registered handler, which writes its line and changes nothing.
  const QVariantList rows_before = list("record_artifacts");
  struct Click {
    const char* item;
    const char* line;
  };
  // Index 2 is the oldest card and index 0 the newest, so both ends of the list are exercised.
  for (const Click& c : {Click{"artifact_card_2", "[record] open artifact at index 2\n"},
                         Click{"artifact_card_0", "[record] open artifact at index 0\n"},
                         Click{"reflect_button", "[record] reflect triggered\n"},
                         Click{"update_button", "[record] update intent triggered\n"}}) {
    // Stdout is captured separately around each click, so every handler's line is matched on its
    // own and a stray extra line fails the check.
    testing::internal::CaptureStdout();
    harness_->click(find(c.item));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line) << c.item;
  }
  EXPECT_EQ(list("record_artifacts"), rows_before);
  EXPECT_EQ(text("active_page"), "record");

  // The handlers answer whether the vault is locked or not, and a negative index as it comes.
  vault::lock_vault();
  testing::internal::CaptureStdout();
  raise("reflect");
  // A negative index is passed straight through to the printed line. No range check happens before
  // printing.
  raise("open_artifact", Q_ARG(int, -3));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[record] reflect triggered\n[record] open artifact at index -3\n");
}

TEST_F(StoryPagesWithVault, SharingPageReadsTheStoredRulesAndItsActionMovesARuleToTheEnd) {
  store_memories();
  // No sharing file: zero counters and the empty state.
  open("sharing");
  // With no rules file, all three counters read zero.
  for (const char* counter : {"sharing_counter_private", "sharing_counter_shared", "sharing_counter_revoked"}) {
    EXPECT_EQ(text_of(find_item(find(counter), "sharing_counter_count")), "0") << counter;
  }
  ASSERT_TRUE(shown(find("sharing_empty_state")));
  EXPECT_EQ(find("sharing_empty_state")->property("body").toString().toStdString(), i18n::tr("ui.sharing.empty"));
  // While the rules are empty, the list item does not exist at all, rather than being present and
  // hidden.
  EXPECT_EQ(find("sharing_rules_list"), nullptr);
  harness_->save_png("story_sharing_empty");

  // One rule per level. "gone" names no stored memory, and its title then shows the raw id, as
  // checked below.
  ASSERT_TRUE(vault::save_share_rules({rule("mem_1", vault::ShareLevel::Private, {}),
                                       rule("mem_2", vault::ShareLevel::Shared, {"Coach", "Ana"}),
                                       rule("gone", vault::ShareLevel::Revoked, {"Old team"})})
                  .ok());
  open("sharing");
  EXPECT_EQ(find("sharing_empty_state"), nullptr);
  EXPECT_EQ(texts_of("sharing_rule_title"),
            (std::vector<QString>{"Finished the marathon", "What the move taught me", "gone"}));
  // Each targets line is the kind prefix followed by either the targets joined with ", " or the
  // "none" text when a rule has no targets.
  const QString kind = QString::fromStdString(i18n::tr("sharing.kind.memory"));
  EXPECT_EQ(texts_of("sharing_rule_targets"),
            (std::vector<QString>{kind + QString::fromStdString(i18n::tr("sharing.targets.none")),
                                  kind + "Coach, Ana", kind + "Old team"}));
  // Each level appears exactly once among the three rules, so every counter reads 1.
  for (const char* counter : {"sharing_counter_private", "sharing_counter_shared", "sharing_counter_revoked"}) {
    EXPECT_EQ(text_of(find_item(find(counter), "sharing_counter_count")), "1") << counter;
  }
  harness_->save_png("story_sharing_with_data");

  // The first card's action: its memory's rule goes last with the next level, in the file too.
  harness_->click(find_item(find("sharing_rule_card_0"), "sharing_rule_action"));
  auto stored = vault::load_share_rules();
  ASSERT_TRUE(stored.ok()) << stored.error();
  ASSERT_EQ(stored->size(), 3u);
  EXPECT_EQ((*stored)[0].memory_id, "mem_2");
  EXPECT_EQ((*stored)[1].memory_id, "gone");
  EXPECT_EQ((*stored)[2].memory_id, "mem_1");
  EXPECT_EQ((*stored)[2].level, vault::ShareLevel::Shared);
  EXPECT_EQ(texts_of("sharing_rule_title"),
            (std::vector<QString>{"What the move taught me", "gone", "Finished the marathon"}));
  QQuickItem* moved = find("sharing_rule_card_2");
  EXPECT_EQ(text_of(find_item(moved, "sharing_rule_level")).toStdString(), i18n::tr("sharing.level.shared"));
  // The moved card's level label takes the colour used for Shared. Its action label now offers
  // revoke as the next step.
  EXPECT_EQ(color_of(find_item(moved, "sharing_rule_level")), "#4ADE80");
  EXPECT_EQ(text_of(find_item(moved, "sharing_rule_action_label")).toStdString(),
            i18n::tr("sharing.action.revoke"));
  // After the toggle, Private drops to 0 and Shared rises to 2 (mem_2 and mem_1), while Revoked
  // stays at 1.
  const std::pair<const char*, const char*> counts[] = {
      {"sharing_counter_private", "0"}, {"sharing_counter_shared", "2"}, {"sharing_counter_revoked", "1"}};
  for (const auto& [counter, n] : counts) {
    EXPECT_EQ(text_of(find_item(find(counter), "sharing_counter_count")), n) << counter;
  }
  harness_->save_png("story_sharing_after_toggle");
}

TEST_F(StoryPagesWithVault, EvidencePageShowsItsHeaderAndTheSameCardInAnyState) {
  store_memories();
  open("evidence");
  EXPECT_EQ(text_of(find_item(page("evidence"), "page_header_title")).toStdString(),
            i18n::tr("ui.page.evidence.title"));
  EXPECT_EQ(text_of(find_item(page("evidence"), "page_header_body")).toStdString(),
            i18n::tr("ui.page.evidence.body"));
  // The card's title is compared with literal English text here rather than through tr. The same
  // values are expected again after locking.
  EXPECT_EQ(find("evidence_empty_card")->property("title").toString(), "No evidence yet");
  harness_->save_png("story_evidence");

  // Locking and reopening must leave the evidence card exactly as it was when unlocked.
  vault::lock_vault();
  open("evidence");
  EXPECT_EQ(find("evidence_empty_card")->property("title").toString(), "No evidence yet");
  EXPECT_EQ(find("evidence_empty_card")->property("body").toString(),
            "Evidence you attach to memories will appear here.");
}

TEST_F(StoryPagesWithVault, EveryTextFitsInTheFourLanguagesWithAndWithoutData) {
  // Opens each of the three pages under the current locale, checks that every text fits, and saves
  // a screenshot named by locale, state and page.
  auto check_pages = [&](const char* locale, const char* state) {
    for (const char* id : {"record", "sharing", "evidence"}) {
      // The trace tags any failure with the locale, the state and the page being checked.
      SCOPED_TRACE(std::string(locale) + " " + state + " " + id);
      open(id);
      ASSERT_NE(page(id), nullptr);
      if (std::string(id) == "record") {
        // A new page starts at the top of its column.
        QQuickItem* scroll = find("record_scroll");
        // After each open, the owner card must sit at the same offset from the scroll area. This
        // shows the scroll position did not carry over from the previous visit or locale switch.
        EXPECT_EQ(find("owner_card")->mapToItem(scroll, QPointF(0, 0)).y(), 18);
      }
      // text_fit_faults returns one entry per text that does not fit. An empty list passes, and
      // any entries are joined into the failure message.
      const QStringList faults = text_fit_faults(page(id));
      EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
      harness_->save_png(QStringLiteral("story_fit_%1_%2_%3").arg(locale, state, id));
    }
  };
  // The locale is switched before each round, and all three pages are rechecked in it.
  for (const char* locale : {"en", "es", "fr", "de"}) {
    raise("change_locale", Q_ARG(QString, QString::fromUtf8(locale)));
    check_pages(locale, "empty");
  }

  store_memories();
  // A very long title and a rule with five targets are added to stress wrapping and eliding beyond
  // the three short memories.
  vault::Memory long_one = memory("mem_4", vault::MemoryKind::Connection,
                                  "A very long title of a memory that goes on and on about the "
                                  "people met at the conference and what came of it afterwards",
                                  "2026-03-05T09:00:00+00:00");
  ASSERT_TRUE(vault::save_memory(long_one).ok());
  ASSERT_TRUE(vault::save_share_rules({rule("mem_1", vault::ShareLevel::Private, {}),
                                       rule("mem_2", vault::ShareLevel::Shared, {"Coach", "Ana"}),
                                       rule("mem_3", vault::ShareLevel::Revoked, {"Old team"}),
                                       rule("mem_4", vault::ShareLevel::Shared,
                                            {"Colleagues at the conference", "Family", "Friends",
                                             "Mentor", "The whole book club"})})
                  .ok());
  // The same four locales are run again, now with data present on every page.
  for (const char* locale : {"en", "es", "fr", "de"}) {
    raise("change_locale", Q_ARG(QString, QString::fromUtf8(locale)));
    check_pages(locale, "data");
  }
}

}  // namespace
}  // namespace kw::test
