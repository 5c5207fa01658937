/*
 * Tests how the program picks its display language, stores the user's choice and loads its
 * translation table. The cases show locale resolution taking the saved runtime settings file
 * first, then KW_LANG, then LANG, then "en", with each value passed through normalize_locale.
 * write_runtime_settings writes the file that resolve_locale reads, and a damaged file met by
 * either of them is moved aside. The Table fixture resets the cached table and collects log
 * records, so that load_i18n_table's walk over candidate paths, its warnings and the fallbacks of
 * tr and format_tr can be checked.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/log.h"
#include "i18n/i18n.h"
#include "platform/process.h"
#include "support/damaged_files.h"
#include "support/test_env.h"
#include "support/write_protect.h"

namespace kw::i18n {
namespace {

namespace fs = std::filesystem;

// nullopt removes the variable, so a case can tell "unset" apart from "set to empty"; the
// Resolution cases show resolve_locale treats those two differently.
void put_env(const char* name, const std::optional<std::string>& value) {
  if (value) ::setenv(name, value->c_str(), 1);
  else ::unsetenv(name);
}

// Writes the bytes exactly as given, BOMs and invalid UTF-8 included, because several cases depend
// on exactly those bytes.
void write_settings(const std::string& bytes) {
  fs::create_directories(test::home_dir() / ".keepwell");
  std::ofstream(test::home_dir() / ".keepwell" / "runtime_settings.json", std::ios::binary) << bytes;
}

std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The cases show the rule: keep the text before the first '-', '_', '.' or '@', lower-case its
// ASCII letters, and map an empty result to "en". For example "de_DE.UTF-8" cuts at '_' to "de",
// ".utf8" cuts to "" and so gives "en", and " fr" keeps its blank because nothing is trimmed.
TEST(Locale, Normalization) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const Case& c : {
           Case{"fr-FR", "fr"}, Case{"de_DE.UTF-8", "de"}, Case{"ES", "es"}, Case{"C", "c"},
           Case{"", "en"}, Case{".utf8", "en"}, Case{"_MX", "en"}, Case{"-", "en"},
           Case{"es-MX", "es"}, Case{"en_US@euro", "en"}, Case{"pt_BR", "pt"},
           Case{"de.DE_x-y", "de"}, Case{" fr", " fr"}, Case{"C.UTF-8", "c"},
           Case{"POSIX", "posix"},
           // Only ASCII letters are lower-cased.
           Case{"\xC3\x89S-x", "\xC3\x89s"},
       }) {
    EXPECT_EQ(normalize_locale(c.in), c.out) << "'" << c.in << "'";
  }
}

TEST(Locale, Resolution) {
  struct Case {
    std::optional<std::string> settings;  // file bytes; nothing: no file
    std::optional<std::string> kw_lang;
    std::optional<std::string> lang;
    const char* expected;
  };
  // The settings language wins over KW_LANG and LANG and is trimmed first. A settings language
  // that is all white space falls through to the environment.
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, "fr_FR.UTF-8", "fr"},
      {std::nullopt, std::nullopt, std::nullopt, "en"},
      {R"({"language": "  ES  "})", "de", "fr_FR.UTF-8", "es"},
      {R"({"language": "es-MX", "theme": 3})", std::nullopt, std::nullopt, "es"},
      // A language of blanks only: the environment decides.
      {R"({"language": "   "})", "de", "fr", "de"},
      {R"({"language": " \t\n "})", std::nullopt, "fr_FR", "fr"},
      {R"({"language": "   "})", std::nullopt, std::nullopt, "en"},
      // Unicode white space is trimmed as well.
      {"{\"language\": \"\xE3\x80\x80" "fr\xC2\xA0\"}", std::nullopt, std::nullopt, "fr"},
      // An empty KW_LANG wins over LANG and gives "en".
      {std::nullopt, "", "de_DE.UTF-8", "en"},
      // KW_LANG is not trimmed.
      {std::nullopt, " fr", "de", " fr"},
      {std::nullopt, "C", std::nullopt, "c"},
      {std::nullopt, std::nullopt, "C", "c"},
      // A file that is not of the settings' form counts as absent.
      {R"({"language": 5})", std::nullopt, "de", "de"},
      {R"({"language": null})", std::nullopt, "de", "de"},
      {R"({})", std::nullopt, "de", "de"},
      {R"(["fr"])", std::nullopt, "de", "de"},
      {R"({"language": "fr"} trailing)", std::nullopt, "de", "de"},
      {R"({"language": "fr", "language": "es"})", std::nullopt, "de", "de"},
      {"\xEF\xBB\xBF{\"language\": \"fr\"}", std::nullopt, "de", "de"},
      {"{\"language\": \"fr\xFF\"}", std::nullopt, "de", "de"},
      {"", std::nullopt, "de", "de"},
  };
  // Each case removes the file and sets or unsets both variables, so no state carries over from
  // the case before.
  for (const Case& c : cases) {
    fs::remove(test::home_dir() / ".keepwell" / "runtime_settings.json");
    if (c.settings) write_settings(*c.settings);
    put_env("KW_LANG", c.kw_lang);
    put_env("LANG", c.lang);
    EXPECT_EQ(resolve_locale(), c.expected)
        << "settings=" << c.settings.value_or("<none>") << " KW_LANG=" << c.kw_lang.value_or("<unset>")
        << " LANG=" << c.lang.value_or("<unset>");
  }
}

// Text that is not valid UTF-8 is skipped as if it were unset. With KW_LANG "fr\xFF", LANG "de_DE"
// decides. When LANG is invalid as well, the result is "en".
TEST(Locale, VariablesThatAreNotUnicodeCountAsUnset) {
  put_env("KW_LANG", std::string("fr\xFF"));
  put_env("LANG", std::string("de_DE"));
  EXPECT_EQ(resolve_locale(), "de");
  put_env("LANG", std::string("\xFF"));
  EXPECT_EQ(resolve_locale(), "en");
}

TEST(RuntimeSettings, WrittenAsExactlyThreeLines) {
  ASSERT_TRUE(write_runtime_settings("de").ok());
  const fs::path path = test::home_dir() / ".keepwell" / "runtime_settings.json";
  EXPECT_EQ(runtime_settings_path(), path);
  // The exact bytes are a brace, a two-space indented pair and a closing brace with no final
  // newline. The file mode is 0600.
  EXPECT_EQ(read_bytes(path), "{\n  \"language\": \"de\"\n}");
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  put_env("LANG", std::string("fr"));
  // The saved "de" now wins over LANG=fr.
  EXPECT_EQ(resolve_locale(), "de");

  // Replaced whole; JSON string escaping; non-ASCII kept as it is.
  ASSERT_TRUE(write_runtime_settings("a\"b\\c\x01\xC3\xA9").ok());
  EXPECT_EQ(read_bytes(path), "{\n  \"language\": \"a\\\"b\\\\c\\u0001\xC3\xA9\"\n}");
  EXPECT_EQ(read_runtime_settings_language(), "a\"b\\c\x01\xC3\xA9");
}

TEST(RuntimeSettings, EncodingRefusesTextThatIsNotUtf8) {
  auto r = encode_runtime_settings("fr\xFF");
  ASSERT_FALSE(r.ok());
  // rfind(prefix, 0) == 0 checks that the error starts with the prefix.
  EXPECT_EQ(r.error().rfind("Cannot serialize runtime settings: ", 0), 0u) << r.error();
}

TEST(RuntimeSettings, WriteErrorsNameWhatFailed) {
  // The data folder's place is taken by a file: the folder cannot be made.
  {
    // A regular file sits where the .keepwell folder should be, so creating the folder fails.
    std::ofstream(test::home_dir() / ".keepwell") << "not a folder";
    auto s = write_runtime_settings("de");
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().rfind("Cannot create settings dir " + (test::home_dir() / ".keepwell").string() + ": ", 0), 0u)
        << s.error();
    fs::remove(test::home_dir() / ".keepwell");
  }
  // The file's place is taken by a folder.
  {
    // A folder with the settings file's name makes the write fail. It is removed afterwards so
    // later steps start clean.
    fs::create_directories(test::home_dir() / ".keepwell" / "runtime_settings.json");
    auto s = write_runtime_settings("de");
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().rfind("Cannot write runtime settings " + runtime_settings_path().string() + ": ", 0), 0u)
        << s.error();
    fs::remove(test::home_dir() / ".keepwell" / "runtime_settings.json");
  }
}

// The owner's read-only file would still be replaced by a rename through its writable folder.
// Permission bits do not bind root, so the write runs as an unprivileged owner of the folder.
TEST(RuntimeSettings, ReadOnlyFileIsNotReplaced) {
  write_settings("{\n  \"language\": \"fr\"\n}");
  const fs::path path = runtime_settings_path();
  ::chmod(path.c_str(), 0400);
  // The lambda's returned string comes back as run.output. When the unprivileged run cannot
  // happen, the test is skipped with the given reason.
  const auto run = test::run_unprivileged(test::home_dir(), [] {
    const Status s = write_runtime_settings("de");
    return s.ok() ? std::string("<written>") : s.error();
  });
  if (!run.ran) GTEST_SKIP() << run.why_not;
  // The OS error text and errno 13 are passed through. The file keeps its French content.
  EXPECT_EQ(run.output, "Cannot write runtime settings " + path.string() +
                            ": Permission denied (os error 13)");
  EXPECT_EQ(read_bytes(path), "{\n  \"language\": \"fr\"\n}");
}

// A settings file that does not read is kept aside for the owner and never written over by the
// next language change, whether a look-up or the change meets it first. A file of the right
// form without a language is no damage and stays.
TEST(RuntimeSettings, DamagedFileIsSetAsideNeverOverwritten) {
  struct Case {
    const char* name;
    std::string content;
    // True means the file must be moved aside with one warning. False means it is valid and left
    // in place.
    bool damaged;
  } cases[] = {
      {"truncated", "{\"language\": \"f", true},
      {"empty", "", true},
      {"not UTF-8", "{\"language\": \"fr\xFF\"}", true},
      {"not an object", R"(["fr"])", true},
      {"language not a text", R"({"language": 5})", true},
      {"no language", "{}", false},
      {"language null", R"({"language": null})", false},
  };
  std::vector<log::Record> warnings;
  // set_sink returns the sink it replaces, which is restored at the end. Only Warn records are
  // kept.
  auto previous = log::set_sink([&](const log::Record& r) {
    if (r.level == log::Level::Warn) warnings.push_back(r);
  });
  put_env("KW_LANG", std::nullopt);
  put_env("LANG", std::string("de"));
  const fs::path path = runtime_settings_path();
  for (const Case& c : cases) {
    // Each case runs twice: once meeting the file through resolve_locale, and once through
    // write_runtime_settings.
    for (const bool change_first : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (change_first ? " / language change" : " / look-up"));
      // Removing the whole folder also deletes copies set aside in the previous round, so the
      // count below belongs to this round alone.
      fs::remove_all(test::home_dir() / ".keepwell");
      write_settings(c.content);
      warnings.clear();
      if (change_first) {
        ASSERT_TRUE(write_runtime_settings("fr").ok());
      } else {
        // The damaged file counts as absent, so LANG=de decides.
        EXPECT_EQ(resolve_locale(), "de");
      }
      const auto aside = test::damaged_copies(path);
      if (!c.damaged) {
        EXPECT_TRUE(aside.empty());
        EXPECT_TRUE(warnings.empty());
        continue;
      }
      ASSERT_EQ(aside.size(), 1u);
      EXPECT_EQ(read_bytes(aside[0]), c.content);
      EXPECT_EQ(fs::status(aside[0]).permissions() & fs::perms::all,
                fs::perms::owner_read | fs::perms::owner_write);
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_TRUE(warnings[0].message.starts_with("Damaged runtime_settings.json moved aside to " +
                                                  aside[0].string() + ": "))
          << warnings[0].message;
      if (!change_first) {
        // A look-up moves the file rather than copying it, so the path is empty until the write
        // below creates a fresh file.
        EXPECT_FALSE(fs::exists(path));
        ASSERT_TRUE(write_runtime_settings("fr").ok());
      }
      EXPECT_EQ(read_bytes(path), "{\n  \"language\": \"fr\"\n}");
      // The second write neither changes the set-aside copy nor adds another.
      EXPECT_EQ(test::damaged_copies(path), aside) << "the damaged copy is kept as it was";
    }
  }
  log::set_sink(previous);
}

// Each test starts with LANG unset and no cached table, so neither the locale nor a table loaded
// by an earlier test leaks in. KW_LANG is not cleared here, so tests that depend on it set it
// themselves.
class Table : public ::testing::Test {
 protected:
  void SetUp() override {
    ::unsetenv("LANG");
    reset_i18n_table_for_test();
    log::set_sink([this](const log::Record& r) { records.push_back(r); });
  }
  void TearDown() override {
    // An empty sink replaces the one that captures into records, because records dies with the
    // fixture.
    log::set_sink({});
    reset_i18n_table_for_test();
  }
  // Writes the JSON as data/keepwell_i18n.json under dir, the layout every candidate path expects,
  // and returns that file's path.
  fs::path put_table(const fs::path& dir, const std::string& json) {
    fs::create_directories(dir / "data");
    std::ofstream(dir / "data" / "keepwell_i18n.json", std::ios::binary) << json;
    return dir / "data" / "keepwell_i18n.json";
  }
  // Keeps only records whose target is "keepwell::i18n", so messages from other components do not
  // shift the indexes tests compare against.
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& r : records) {
      if (r.target == "keepwell::i18n") out.push_back(r.message);
    }
    return out;
  }
  std::vector<log::Record> records;
};

TEST_F(Table, CandidatesAreWorkingFolderThenExecutableFolderThenTwoAbove) {
  auto exe = platform::executable_path();
  ASSERT_TRUE(exe.ok());
  auto c = i18n_candidates();
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0], fs::current_path() / "data/keepwell_i18n.json");
  EXPECT_EQ(c[1], exe->parent_path() / "data/keepwell_i18n.json");
  EXPECT_EQ(c[2], exe->parent_path().parent_path().parent_path() / "data/keepwell_i18n.json");
}

TEST_F(Table, BrokenFirstCandidateIsReportedAndTheNextOneUsed) {
  const fs::path a = put_table(test::temp_root() / "a", R"({"en": {"k": "A"}, "fr": {"k": 1}})");
  const fs::path missing = test::temp_root() / "nowhere" / "data" / "keepwell_i18n.json";
  const fs::path b = put_table(test::temp_root() / "b", R"({"en": {"k": "B"}})");
  const fs::path c = put_table(test::temp_root() / "c", R"({"en": {"k": "C"}})");
  // The missing path is passed over with no message. File a fails as a whole because its French
  // value is not text, and a warning names it. File b loads, so c is never read.
  I18nTable t = load_i18n_table({missing, a, b, c});
  EXPECT_EQ(t["en"]["k"], "B");
  auto m = messages();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].rfind("[I18nTable] parse error in " + a.string() + ": ", 0), 0u) << m[0];
  EXPECT_EQ(m[1], "[I18nTable] loaded from " + b.string());
  EXPECT_EQ(records[0].level, log::Level::Warn);
  EXPECT_EQ(records[1].level, log::Level::Info);
  // The parse warning carries no structured fields.
  EXPECT_TRUE(records[0].fields.empty());
}

TEST_F(Table, SameBrokenFileTriedTwiceWarnsTwiceThenFallsBackToKeys) {
  const fs::path a = put_table(test::work_dir(), "{\"en\": {\"k\": \"v\"}} x");
  // Failures are not remembered, so the same broken path is parsed and reported twice. When no
  // candidate loads, the table is empty and lookups return keys.
  I18nTable t = load_i18n_table({a, a, test::temp_root() / "absent.json"});
  EXPECT_TRUE(t.empty());
  auto m = messages();
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0].rfind("[I18nTable] parse error in " + a.string(), 0), 0u);
  EXPECT_EQ(m[1].rfind("[I18nTable] parse error in " + a.string(), 0), 0u);
  EXPECT_EQ(m[2], "[I18nTable] data/keepwell_i18n.json not found; key fallback mode enabled");
}

TEST_F(Table, UnreadableCandidatesAreSkippedSilently) {
  const fs::path not_utf8 = put_table(test::temp_root() / "x", "{\"en\": {\"k\": \"\xFF\"}}");
  const fs::path folder = test::temp_root() / "y" / "data" / "keepwell_i18n.json";
  fs::create_directories(folder);
  const fs::path good = put_table(test::temp_root() / "z", R"({"en": {"k": "Z"}})");
  // Invalid UTF-8, and a folder in place of the file, are passed over without any log message. A
  // parse error, by contrast, warns.
  I18nTable t = load_i18n_table({not_utf8, folder, good});
  EXPECT_EQ(t["en"]["k"], "Z");
  EXPECT_EQ(messages(), std::vector<std::string>{"[I18nTable] loaded from " + good.string()});
}

TEST_F(Table, Decoding) {
  struct Case {
    const char* text;
    bool ok;
  };
  // The top level must be an object whose values are objects of strings. Surrounding white space
  // is accepted, but a BOM, a second value, null or a nested object is not.
  for (const Case& c : {
           Case{R"({})", true},
           Case{R"({"en": {}})", true},
           Case{" {\"en\": {\"a\": \"b\"}} \n\t", true},
           Case{R"([])", false},
           Case{R"({"en": []})", false},
           Case{R"({"en": "text"})", false},
           Case{R"({"en": {"a": null}})", false},
           Case{R"({"en": {"a": {"b": "c"}}})", false},
           Case{R"({"en": {"a": "b"}} {})", false},
           Case{"\xEF\xBB\xBF{}", false},
       }) {
    EXPECT_EQ(decode_i18n_table(c.text).ok(), c.ok) << c.text;
  }
  // The later of two equal keys or locales wins.
  auto t = decode_i18n_table(R"({"en": {"a": "1", "a": "2"}, "fr": {"a": "x"}, "fr": {"b": "y"}})");
  ASSERT_TRUE(t.ok());
  EXPECT_EQ((*t)["en"]["a"], "2");
  // The second "fr" object replaces the first whole rather than merging, so "a" is gone.
  EXPECT_EQ((*t)["fr"].count("a"), 0u);
  EXPECT_EQ((*t)["fr"]["b"], "y");
}

TEST_F(Table, LookUpFallsBackToEnglishThenToTheKey) {
  put_table(test::work_dir(), R"({
    "en": {"only.en": "English", "both": "Both EN"},
    "fr": {"both": "Les deux"},
    "FR": {"both": "upper-case locale is never found"}
  })");
  // "fr_FR" normalizes to "fr". The "FR" entry is never reached, because normalized locales hold
  // no upper-case ASCII.
  put_env("KW_LANG", std::string("fr_FR"));
  EXPECT_EQ(tr("both"), "Les deux");
  EXPECT_EQ(tr("only.en"), "English");
  EXPECT_EQ(tr("nowhere.at.all"), "nowhere.at.all");
  // A locale the table does not hold: English.
  put_env("KW_LANG", std::string(" fr"));
  EXPECT_EQ(tr("both"), "Both EN");
  // A saved language takes effect at the next look-up.
  ASSERT_TRUE(write_runtime_settings("fr").ok());
  put_env("KW_LANG", std::string("en"));
  // The saved language outranks KW_LANG=en, and it is read at each look-up rather than cached with
  // the table.
  EXPECT_EQ(tr("both"), "Les deux");
  // Loaded once: a changed file takes effect at the next start.
  put_table(test::work_dir(), R"({"fr": {"both": "changed"}})");
  EXPECT_EQ(tr("both"), "Les deux");
  // Only the first load logged anything, which confirms the file was not read again.
  EXPECT_EQ(messages().size(), 1u);
}

TEST_F(Table, FormatTrFillsPairsInOrder) {
  put_table(test::work_dir(), R"({"en": {"ab": "{a}{b}", "twice": "{n} and {n}, not {m}"}})");
  // Pairs are applied in the given order, and later pairs see what earlier ones inserted. {a}
  // becomes "{b}", then {b} becomes "x", giving "xx". In the reverse order the result is "{b}x".
  EXPECT_EQ(format_tr("ab", {{"a", "{b}"}, {"b", "x"}}), "xx");
  EXPECT_EQ(format_tr("ab", {{"b", "x"}, {"a", "{b}"}}), "{b}x");
  // A placeholder with no pair, here {m}, is left as written.
  EXPECT_EQ(format_tr("twice", {{"n", "1"}}), "1 and 1, not {m}");
  // A value is not searched again for its own placeholder.
  EXPECT_EQ(format_tr("twice", {{"n", "{n}{n}"}}), "{n}{n} and {n}{n}, not {m}");
  // A missing key still gets its placeholders filled.
  EXPECT_EQ(format_tr("no.such.{k}", {{"k", "key"}}), "no.such.key");
}

}  // namespace
}  // namespace kw::i18n
