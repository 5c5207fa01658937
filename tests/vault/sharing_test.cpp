/*
 * Tests sharing rules stored by save_share_rules and read by load_share_rules, together with the
 * app shell's toggle handler. The handler runs with a default AppShell and is judged by what it
 * prints to standard error. A toggle moves the rule at an index to its next level (private,
 * shared, revoked, then private again) and places it last. It also merges other rules for the same
 * memory into it, stamps it and logs one activity entry. A failure prints one [sharing] line and
 * leaves the file byte-identical. Reading accepts lenient forms, while writing uses the strict
 * object form.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/files.h"
#include "ui/app_shell/sharing_toggle.h"
#include "vault/activity_log.h"
#include "vault/sharing.h"
#include "vault/stores_fixture.h"

namespace kw::vault {
namespace {

namespace fs = std::filesystem;
using test::StoreFixture;

// A fixed stamp, so a rewritten rule can be told apart from one left untouched.
constexpr char kOldStamp[] = "2024-01-01T00:00:00+00:00";

ShareRule rule(std::string id, ShareLevel level, std::string note = "") {
  ShareRule r;
  r.memory_id = std::move(id);
  r.level = level;
  r.targets = {"coach@example.org"};
  r.expires_at = std::nullopt;
  r.updated_at = kOldStamp;
  r.note = std::move(note);
  return r;
}

class SharingTest : public StoreFixture {
 protected:
  // ASSERT inside a void helper ends only the helper, not the calling test.
  void store(const std::vector<ShareRule>& rules) { ASSERT_TRUE(save_share_rules(rules).ok()); }

  std::vector<ShareRule> stored() {
    auto rules = load_share_rules();
    EXPECT_TRUE(rules.ok()) << rules.error();
    // If the load fails, an empty list is returned after the expectation has already recorded the
    // failure.
    return rules.ok() ? *rules : std::vector<ShareRule>{};
  }

  // Runs the window handler (no window) and returns what it wrote to standard error.
  static std::string toggle(int index) {
    testing::internal::CaptureStderr();
    // An empty capture means the toggle succeeded; each failure shows up as one line of text.
    ui::on_toggle_share(ui::AppShell(), index);
    return testing::internal::GetCapturedStderr();
  }

  static std::string summary(const std::vector<ShareRule>& rules) {
    std::string s;
    // Each rule becomes id:level followed by a space, for example "B:shared C:revoked A:shared ".
    for (const auto& r : rules) s += r.memory_id + ":" + std::string(level_name(r.level)) + " ";
    return s;
  }
};

TEST_F(SharingTest, ToggleMovesTheRuleToItsNextLevelAndToTheEnd) {
  store({rule("A", ShareLevel::Private, "first"), rule("B", ShareLevel::Shared),
         rule("C", ShareLevel::Revoked)});
  // Index 0 is A at private, which becomes shared and moves after B and C; its targets, note and
  // missing expiry are carried over.
  EXPECT_EQ(toggle(0), "");
  auto rules = stored();
  EXPECT_EQ(summary(rules), "B:shared C:revoked A:shared ");
  const ShareRule& moved = rules.back();
  EXPECT_EQ(moved.targets, std::vector<std::string>{"coach@example.org"});
  EXPECT_EQ(moved.note, "first");
  EXPECT_FALSE(moved.expires_at.has_value());
  EXPECT_NE(moved.updated_at, kOldStamp);
  // Only the moved rule gets a new updated_at.
  EXPECT_EQ(rules[0].updated_at, kOldStamp) << "other rules are left as they were";

  auto log = load_activity();
  ASSERT_TRUE(log.ok()) << log.error();
  ASSERT_EQ(log->size(), 1u);
  // The toggle adds exactly one activity entry, of kind MemoryStored, with the detail Sharing rule
  // updated.
  EXPECT_EQ(log->back().action, ActivityAction::MemoryStored);
  EXPECT_EQ(log->back().detail, "Sharing rule updated");
}

TEST_F(SharingTest, RulesOfOneMemoryMergeIntoTheToggledOne) {
  struct Case {
    int index;
    std::string after;
  };
  // Rules 0 and 2 both belong to A, and toggling either one removes the other. Index 0 takes
  // private to shared, and index 2 takes shared to revoked; both leave B followed by a single A.
  for (const Case& c : {Case{0, "B:private A:shared "}, Case{2, "B:private A:revoked "}}) {
    SCOPED_TRACE(c.index);
    store({rule("A", ShareLevel::Private), rule("B", ShareLevel::Private),
           rule("A", ShareLevel::Shared)});
    EXPECT_EQ(toggle(c.index), "");
    EXPECT_EQ(summary(stored()), c.after);
  }
}

TEST_F(SharingTest, ThreeTogglesGoRoundTheCycle) {
  // Starting from revoked, three toggles pass through private and shared and return to revoked.
  store({rule("A", ShareLevel::Revoked)});
  std::vector<std::string> levels;
  std::vector<std::string> stamps;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(toggle(0), "");
    auto rules = stored();
    ASSERT_EQ(rules.size(), 1u);
    levels.emplace_back(level_name(rules[0].level));
    stamps.push_back(rules[0].updated_at);
  }
  EXPECT_EQ(levels, (std::vector<std::string>{"private", "shared", "revoked"}));
  EXPECT_NE(stamps.back(), kOldStamp);
}

TEST_F(SharingTest, FailuresWriteOneLineAndChangeNothing) {
  // No sharing file: the list is empty, so every index is out of bounds.
  EXPECT_EQ(toggle(0), "[sharing] toggle: index 0 out of bounds\n");
  // A failed toggle on an empty list does not create the sharing file.
  EXPECT_FALSE(fs::exists(data() / kSharingFile));

  store({rule("A", ShareLevel::Private), rule("B", ShareLevel::Shared), rule("C", ShareLevel::Private)});
  const std::string before = file_bytes(data() / kSharingFile);
  // Both -1 and 3 lie outside the three stored rules.
  EXPECT_EQ(toggle(-1), "[sharing] toggle: index -1 out of bounds\n");
  EXPECT_EQ(toggle(3), "[sharing] toggle: index 3 out of bounds\n");
  lock();
  EXPECT_EQ(toggle(0), "[sharing] toggle: load failed: Vault is locked\n");
  unlock();
  EXPECT_EQ(file_bytes(data() / kSharingFile), before);
  // No toggle has succeeded in this test, so there is no activity to load.
  EXPECT_FALSE(load_activity().ok()) << "no entry for a failed toggle";

  // The rules read but cannot be written back: the vault record is a folder.
  fs::remove(data() / "vault.json");
  // With vault.json replaced by a directory, the rules still load but the save fails, and the
  // sharing file stays byte-identical.
  fs::create_directories(data() / "vault.json" / "x");
  std::string line = toggle(1);
  EXPECT_EQ(line.rfind("[sharing] toggle: save failed: Cannot read vault.json: ", 0), 0u) << line;
  EXPECT_EQ(file_bytes(data() / kSharingFile), before);
}

TEST_F(SharingTest, ReadingAcceptsTheLenientFormsAndWritesTheStrictOnes) {
  // The first rule gives its level as an object and omits expires_at; the second is a positional
  // array.
  seal(kSharingFile,
       R"([{"memory_id":"A","level":{"revoked":null},"targets":[],"updated_at":"u","note":"n"},)"
       R"(["B","shared",["x","y"],"2030-01-01T00:00:00+00:00","u","m"]])");
  auto rules = stored();
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[0].level, ShareLevel::Revoked);
  EXPECT_FALSE(rules[0].expires_at.has_value());
  EXPECT_EQ(rules[1].expires_at.value_or(""), "2030-01-01T00:00:00+00:00");
  EXPECT_EQ(rules[1].targets, (std::vector<std::string>{"x", "y"}));

  EXPECT_EQ(toggle(1), "");
  // The toggle rewrites the file in the strict form: level becomes a plain lowercase name and the
  // missing expiry is written as null.
  const std::string first_rule =
      R"([{"memory_id":"A","level":"revoked","targets":[],"expires_at":null,"updated_at":"u","note":"n"},)";
  EXPECT_EQ(plaintext(kSharingFile).substr(0, first_rule.size()), first_rule);

  struct Case {
    std::string text;
    std::string error_part;
  };
  // Each case must be rejected: a capitalized level, a missing note, a repeated field, and an
  // object where a list is expected.
  for (const Case& c : std::vector<Case>{
           {R"([{"memory_id":"A","level":"Shared","targets":[],"updated_at":"u","note":""}])",
            "unknown variant `Shared`, expected one of `private`, `shared`, `revoked`"},
           {R"([{"memory_id":"A","level":"shared","targets":[],"updated_at":"u"}])", "missing field `note`"},
           {R"([{"memory_id":"A","memory_id":"B","level":"shared","targets":[],"updated_at":"u","note":""}])",
            "duplicate field"},
           {R"({"memory_id":"A"})", "sequence"},
       }) {
    SCOPED_TRACE(c.text);
    seal(kSharingFile, c.text);
    records_.clear();
    auto bad = load_share_rules();
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().rfind("Sharing deserialize: ", 0), 0u) << bad.error();
    EXPECT_NE(bad.error().find(c.error_part), std::string::npos) << bad.error();
    // The log says why the page shows no rules.
    const auto warnings = records_at(log::Level::Warn);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].target, "keepwell::vault::sharing");
    // The warning's last field holds the full error text.
    EXPECT_EQ(warnings[0].fields.back().value, bad.error());
    // The toggle reports the same deserialize error as its load failure.
    EXPECT_EQ(toggle(0).rfind("[sharing] toggle: load failed: Sharing deserialize: ", 0), 0u);
  }

  // A file that is no envelope at all reads as no rules.
  ASSERT_TRUE(write_file_atomic(data() / kSharingFile, "plain words").ok());
  // Unsealed text reads as an empty list, not as an error.
  EXPECT_TRUE(stored().empty());
}

}  // namespace
}  // namespace kw::vault
