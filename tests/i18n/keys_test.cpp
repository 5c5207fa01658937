// The shipped translation table: every key the program fetches exists in all four languages, and
// every text carries exactly the placeholders its callers fill.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell_context.h"
#include "decision/fault.h"
#include "i18n/i18n.h"
#include "support/test_env.h"

namespace kw::i18n {
namespace {

namespace fs = std::filesystem;

// Opens the file in binary mode so the bytes pass through unchanged. A file that cannot be opened
// yields an empty string rather than an error.
std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Decodes the table once per test process through a function-local static. On failure it records a
// test failure and caches an empty table, so later tests report missing locales instead of
// crashing.
const I18nTable& shipped() {
  static const I18nTable table = [] {
    auto t = decode_i18n_table(read_text(test::source_dir() / "data" / "keepwell_i18n.json"));
    if (!t.ok()) {
      ADD_FAILURE() << "the shipped table does not decode: " << t.error();
      return I18nTable{};
    }
    return std::move(*t);
  }();
  return table;
}

// Keys named in literal tr("...") and format_tr("...") calls anywhere in the sources.
std::set<std::string> keys_in_sources() {
  std::set<std::string> keys;
  // Captures only the first literal argument, and only one without a quote or backslash. Keys
  // built at run time are missed here, which is why fetched_keys adds other sources.
  const std::regex call(R"re(\b(?:tr|format_tr)\(\s*"([^"\\]+)")re");
  for (const auto& e : fs::recursive_directory_iterator(test::source_dir() / "src")) {
    if (!e.is_regular_file()) continue;
    const auto ext = e.path().extension();
    // Only .cpp and .h files under src are scanned.
    if (ext != ".cpp" && ext != ".h") continue;
    const std::string text = read_text(e.path());
    for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it) {
      keys.insert((*it)[1]);
    }
  }
  return keys;
}

// Every key the program fetches.
std::set<std::string> fetched_keys() {
  // Merges the literal calls in src, the hand-kept list in fetched_keys.txt, the fault table's
  // summary keys, the unclassified policy's key, the recovery keys, and the keys the shell context
  // names.
  std::set<std::string> keys = keys_in_sources();
  std::istringstream list(read_text(test::source_dir() / "tests" / "i18n" / "fetched_keys.txt"));
  for (std::string line; std::getline(list, line);) {
    // Blank lines and lines starting with '#' are skipped.
    if (!line.empty() && line[0] != '#') keys.insert(line);
  }
  for (const auto& p : decision::FAULT_TABLE) keys.insert(std::string(p.summary_key));
  keys.insert(std::string(decision::UNCLASSIFIED_POLICY.summary_key));
  // Converts each value 0 through 4 to FaultRecovery. Values above 4 are not looked up.
  for (int r = 0; r <= 4; ++r) {
    keys.insert(std::string(decision::recovery_key(static_cast<decision::FaultRecovery>(r))));
  }
  // The context's lane, privacy-label and workflow-stage keys are held as data, so the source scan
  // cannot see them.
  const app::ShellContext c = app::make_shell_context(std::nullopt, false);
  for (const auto& lane : c.workspace_lanes) {
    keys.insert(lane.title_key);
    keys.insert(lane.summary_key);
  }
  keys.insert(c.privacy_label_keys.begin(), c.privacy_label_keys.end());
  keys.insert(c.workflow_stage_keys.begin(), c.workflow_stage_keys.end());
  return keys;
}

std::set<std::string> placeholders(const std::string& text) {
  std::set<std::string> out;
  // Only lower-case letters and underscores form a name, so "{Count}" is plain text to this check.
  // "{a} and {a}" yields the single name "a".
  const std::regex ph(R"(\{([a-z_]+)\})");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), ph); it != std::sregex_iterator(); ++it) {
    out.insert((*it)[1]);
  }
  return out;
}

TEST(ShippedTable, HoldsEveryFetchedKeyInAllFourLanguages) {
  const I18nTable& t = shipped();
  const std::set<std::string> keys = fetched_keys();
  // The sources are really scanned: the fault dialog's own look-ups are among them.
  ASSERT_TRUE(keys_in_sources().count("decision.title"));
  // The lower bound catches a scan that quietly finds almost nothing, such as one run against the
  // wrong source folder.
  ASSERT_GT(keys.size(), 250u);
  for (std::string_view locale : kSupportedLocales) {
    auto loc = t.find(locale);
    ASSERT_NE(loc, t.end()) << locale;
    for (const auto& key : keys) {
      auto it = loc->second.find(key);
      if (it == loc->second.end()) {
        ADD_FAILURE() << "\"" << key << "\" is missing in " << locale;
      } else {
        // An empty text counts as a gap just as a missing key does.
        EXPECT_FALSE(it->second.empty()) << key << " is empty in " << locale;
      }
    }
  }
}

TEST(ShippedTable, LanguagesHoldTheSameKeysAndPlaceholders) {
  const I18nTable& t = shipped();
  // English is the reference for the other three locales.
  ASSERT_EQ(t.size(), 4u);
  const auto& en = t.at("en");
  for (std::string_view locale : {"es", "fr", "de"}) {
    const auto& other = t.at(std::string(locale));
    // Equal sizes plus the lookup below mean every language holds English's key set. A key present
    // only in English shows up only as a size mismatch.
    EXPECT_EQ(other.size(), en.size()) << locale;
    for (const auto& [key, text] : other) {
      auto e = en.find(key);
      if (e == en.end()) {
        ADD_FAILURE() << key << " exists in " << locale << " only";
        continue;
      }
      // Set comparison: order and repetition may differ between languages, but the names may not.
      EXPECT_EQ(placeholders(text), placeholders(e->second)) << key << " in " << locale;
    }
  }
}

TEST(ShippedTable, PlaceholdersAreThoseTheCallersFill) {
  using Names = std::set<std::string>;
  const std::map<std::string, Names> filled = {
      {"decision.prompt.exit", {"summary", "code", "detail", "recovery"}},
      {"decision.prompt.restart", {"summary", "code", "detail", "recovery"}},
      {"runtime.unlocked.detail", {"display_name", "device_label", "unlock_count"}},
      {"runtime.create.leftover_files", {"folder", "files", "count"}},
      {"ui.version", {"version"}},
      {"ui.settings.body", {"data_dir"}},
      {"ui.diagnostics.recovered_at", {"recovered_at"}},
      {"ui.workflow.template", {"current", "next"}},
      {"ui.workspace.summary.template", {"count"}},
      {"ui.language.selected", {"locale"}},
      {"ui.language.save_error", {"error"}},
      {"ui.memories.store_error", {"cause"}},
      {"ui.remove.delete_failed", {"count", "cause"}},
      {"ui.tags.more", {"count"}},
      {"ui.inbox.count_summary", {"count", "word"}},
      {"ui.dashboard.inbox_alert", {"count"}},
      {"ui.trust.template", {"vault_state", "inbox_count"}},
  };
  // Only English is walked here. The previous test ties the other languages' placeholders to
  // English.
  for (const auto& [key, text] : shipped().at("en")) {
    auto it = filled.find(key);
    const Names used = placeholders(text);
    if (it == filled.end()) {
      // A key missing from the map must have no placeholders at all.
      EXPECT_TRUE(used.empty()) << key << " has a placeholder that nothing fills";
    } else if (key.starts_with("decision.")) {
      // The dialog texts may leave a value out.
      for (const auto& name : used) EXPECT_TRUE(it->second.count(name)) << key << ": {" << name << "}";
    } else {
      // A template shows every value it is given.
      EXPECT_EQ(used, it->second) << key;
    }
  }
}

TEST(ShippedTable, EnglishFollowsTheWindowsOwnDefaults) {
  // Texts that the pages show before the controller sets them, and that their layout builds on.
  const std::map<std::string, std::string> defaults = {
      {"ui.remove.confirm_label", "Confirm?"},
      {"ui.remove.step2_memories_label", "memories stored"},
      {"ui.remove.step4_button", "Destroy Everything"},
      {"ui.inbox.outbound_to_prefix", "To: "},
      {"ui.inbox.tab_compose", "New Message"},
      {"ui.record.readiness_prefix", "Readiness:"},
      {"ui.sharing.rules_title", "Memory Sharing Rules"},
      {"ui.activity.title", "Activity Log"},
      {"ui.settings.remove_open", "Open Remove Me"},
      {"ui.about.tab.support", "About"},
      {"ui.about.col.category", "Type"},
      {"ui.about.endpoint_label", "RDF Exchange Endpoint"},
  };
  const auto& en = shipped().at("en");
  // at() throws when the key is absent, and gtest reports that as a failure of this test.
  for (const auto& [key, text] : defaults) EXPECT_EQ(en.at(key), text) << key;
}

// Links the shipped data folder into the working folder so the first candidate path finds it. The
// cached table is reset before and after so other tests load their own.
TEST(ShippedTable, TranslatesFromTheResourceFolder) {
  // The resource folder "data" of the working folder, as the program is started.
  fs::create_directory_symlink(test::source_dir() / "data", test::work_dir() / "data");
  reset_i18n_table_for_test();
  ::setenv("KW_LANG", "de", 1);
  // Only the environment changes between look-ups, which shows the locale is resolved on each call
  // while the loaded table stays.
  EXPECT_EQ(tr("ui.nav.settings"), "Optionen");
  ::setenv("KW_LANG", "es", 1);
  EXPECT_EQ(format_tr("ui.version", {{"version", "0.3.1"}}), "Versión 0.3.1");
  ::setenv("KW_LANG", "fr", 1);
  EXPECT_EQ(decision::make_fault("KW_PANIC_RECOVERY", "d").summary, "Keepwell s'est remis d'une erreur interne.");
  reset_i18n_table_for_test();
}

}  // namespace
}  // namespace kw::i18n
