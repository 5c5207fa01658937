/*
 * Checks the fault table, policy lookup by code, and the way faults are made and reported.
 * make_fault picks the policy for the code and fixes a translated summary at that moment.
 * report_fault logs under the target keepwell::decision and, except for advisories, asks the
 * installed dialog presenter, turning its answer into a result constant. RecordingPresenter takes
 * the place of the real dialog: it notes the kind, title and text of each call and returns a
 * preset answer. A last test covers to_wide, the UTF-16 conversion.
 */
#include "decision/fault.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "common/log.h"
#include "i18n/i18n.h"
#include "platform/dialog.h"
#include "support/test_env.h"

namespace kw::decision {
namespace {

using platform::DialogAnswer;

// One recorded dialog call; kind is "yes_no_warning" or "error".
struct Shown {
  std::string kind;
  std::string title;
  std::string text;
};

// Appends to a vector owned by the fixture, so the fixture must outlive the presenter; TearDown
// removes it. show_error turns any answer other than Failed into Ok, so an error box only ever
// reports Ok or Failed.
class RecordingPresenter final : public platform::DialogPresenter {
 public:
  RecordingPresenter(std::vector<Shown>* shown, DialogAnswer answer) : shown_(shown), answer_(answer) {}
  DialogAnswer ask_yes_no_warning(const std::string& title, const std::string& text) override {
    shown_->push_back({"yes_no_warning", title, text});
    return answer_;
  }
  DialogAnswer show_error(const std::string& title, const std::string& text) override {
    shown_->push_back({"error", title, text});
    return answer_ == DialogAnswer::Failed ? DialogAnswer::Failed : DialogAnswer::Ok;
  }

 private:
  std::vector<Shown>* shown_;
  DialogAnswer answer_;
};

// LANG is cleared before the table is reset, and the presenter answers No unless a test calls
// answer() again.
class Faults : public ::testing::Test {
 protected:
  void SetUp() override {
    ::unsetenv("LANG");
    i18n::reset_i18n_table_for_test();
    // Only records with the target keepwell::decision are kept, so unrelated logging cannot shift
    // the indices the tests read.
    log::set_sink([this](const log::Record& r) {
      if (r.target == "keepwell::decision") records.push_back(r);
    });
    answer(DialogAnswer::No);
  }
  void TearDown() override {
    // An empty sink stops the recording, and a null presenter puts the Qt message box back for
    // later tests.
    log::set_sink({});
    platform::set_dialog_presenter(nullptr);
    i18n::reset_i18n_table_for_test();
  }
  void answer(DialogAnswer a) {
    platform::set_dialog_presenter(std::make_unique<RecordingPresenter>(&shown, a));
  }
  // The temporary ofstream is flushed and closed at the end of its statement, before the reset.
  // That order lets the next lookup read the new table.
  void write_table(const std::string& json) {
    std::filesystem::create_directories(test::work_dir() / "data");
    std::ofstream(test::work_dir() / "data" / "keepwell_i18n.json") << json;
    i18n::reset_i18n_table_for_test();
  }
  // Returns "<missing>" for an absent field, so a failed comparison shows clearly that the field
  // was never logged.
  std::string field(const log::Record& r, const std::string& name) {
    for (const auto& f : r.fields) {
      if (f.name == name) return f.value;
    }
    return "<missing>";
  }

  std::vector<log::Record> records;
  std::vector<Shown> shown;
};

// Checks that there are 23 entries and that no code repeats. Each summary key is "fault." + code +
// ".summary", and Continue appears exactly when the severity is Advisory.
TEST(FaultTable, HoldsTwentyThreeDistinctCodesWithTheirSummaryKeys) {
  ASSERT_EQ(FAULT_TABLE.size(), 23u);
  std::set<std::string_view> codes;
  for (const auto& p : FAULT_TABLE) {
    EXPECT_TRUE(codes.insert(p.code).second) << p.code;
    EXPECT_EQ(p.summary_key, "fault." + std::string(p.code) + ".summary");
    // Only restart and exit decisions end a run; continue never does, and only for advisories.
    EXPECT_EQ(p.decision == FaultDecision::Continue, p.severity == FaultSeverity::Advisory) << p.code;
  }
  // The first and last codes fix the table's order as well as its contents.
  EXPECT_EQ(FAULT_TABLE.front().code, "KW_ASYNC_RUNTIME_BUILD_FAILED");
  EXPECT_EQ(FAULT_TABLE.back().code, "KW_EXE_RESOLVE_FAILED");
}

// Lookup is exact on the bytes: the lower-case code and the one with a trailing space fall to the
// unclassified policy (RetryFreshProcess, Warning, Restart). Its summary key is checked at the
// end.
TEST(FaultTable, PoliciesByCode) {
  struct Case {
    const char* code;
    FaultRecovery recovery;
    FaultSeverity severity;
    FaultDecision decision;
  };
  using R = FaultRecovery;
  using S = FaultSeverity;
  using D = FaultDecision;
  for (const Case& c : {
           Case{"KW_INBOX_BAD_JSON", R::QuarantineContinue, S::Advisory, D::Continue},
           Case{"KW_UPDATER_WARNING", R::BypassContinue, S::Advisory, D::Continue},
           Case{"KW_LOCALE_SAVE_WARNING", R::RetryLaterContinue, S::Advisory, D::Continue},
           Case{"KW_NATIVE_SHELL_FAILED", R::RetryFreshProcess, S::Critical, D::Restart},
           Case{"KW_RUNTIME_MUTEX_POISONED", R::RetryFreshProcess, S::Warning, D::Restart},
           Case{"KW_RUNTIME_DIAGNOSTICS_WRITE_FAILED", R::RetryFreshProcess, S::Warning, D::Restart},
           Case{"KW_CURRENT_EXE_FAILED", R::ExitProtectVault, S::Critical, D::Exit},
           Case{"KW_PANIC_RECOVERY", R::RetryFreshProcess, S::Critical, D::Restart},
           // Byte for byte: another case is another code.
           Case{"kw_inbox_bad_json", R::RetryFreshProcess, S::Warning, D::Restart},
           Case{"KW_INBOX_BAD_JSON ", R::RetryFreshProcess, S::Warning, D::Restart},
       }) {
    // policy_for returns a reference into the table; the test reads it only within this iteration.
    const FaultPolicy& p = policy_for(c.code);
    EXPECT_EQ(p.recovery, c.recovery) << c.code;
    EXPECT_EQ(p.severity, c.severity) << c.code;
    EXPECT_EQ(p.decision, c.decision) << c.code;
  }
  EXPECT_EQ(policy_for("KW_NOPE").summary_key, "fault.unclassified.summary");
}

// An advisory writes one Warn record, "Keepwell advisory", with its code and detail. It returns
// kNoDialog without calling the presenter at all.
TEST_F(Faults, AdvisoryIsLoggedOnceAndShowsNoDialog) {
  Fault f = make_fault("KW_INBOX_BAD_JSON", "bad.json quarantined");
  EXPECT_EQ(f.severity, FaultSeverity::Advisory);
  EXPECT_EQ(f.decision, FaultDecision::Continue);
  EXPECT_EQ(f.recovery, FaultRecovery::QuarantineContinue);
  EXPECT_EQ(report_fault(std::move(f)), kNoDialog);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, log::Level::Warn);
  EXPECT_EQ(records[0].message, "Keepwell advisory");
  EXPECT_EQ(field(records[0], "code"), "KW_INBOX_BAD_JSON");
  EXPECT_EQ(field(records[0], "detail"), "bad.json quarantined");
  EXPECT_TRUE(shown.empty());
}

// Warning severity logs at Warn as "Keepwell warning", and Critical logs at Error as "Keepwell
// critical issue". The records come in report order.
TEST_F(Faults, SeverityChoosesLevelAndMessage) {
  (void)report_fault(make_fault("KW_RUNTIME_MUTEX_POISONED", "d"));
  (void)report_fault(make_fault("KW_CURRENT_EXE_FAILED", "d"));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].level, log::Level::Warn);
  EXPECT_EQ(records[0].message, "Keepwell warning");
  EXPECT_EQ(records[1].level, log::Level::Error);
  EXPECT_EQ(records[1].message, "Keepwell critical issue");
}

// An unknown code keeps its own text but takes the unclassified summary and Warning severity. It
// is therefore asked as a yes/no restart, and Yes gives kRestartAccepted.
TEST_F(Faults, UnknownCodeKeepsItsCodeAndAsksToRestart) {
  write_table(R"json({"en": {"fault.unclassified.summary": "Something unexpected happened"}})json");
  Fault f = make_fault("KW_SOMETHING_NEW", "detail text");
  EXPECT_EQ(f.code, "KW_SOMETHING_NEW");
  EXPECT_EQ(f.summary, "Something unexpected happened");
  EXPECT_EQ(f.severity, FaultSeverity::Warning);
  answer(DialogAnswer::Yes);
  EXPECT_EQ(report_fault(std::move(f)), kRestartAccepted);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, "yes_no_warning");
}

// The expected text shows the fill order summary, code, detail, recovery. The "{summary}" inside
// the detail arrives after summary was filled and stays, while its "{recovery}" arrives before
// recovery is filled and is replaced. The unknown "{other}" is left as it is, and the exit
// decision shows an error box.
TEST_F(Faults, DialogTextFillsTheFourPlaceholdersInOrder) {
  write_table(R"json({
    "en": {
      "decision.title": "Keepwell",
      "decision.prompt.exit": "{summary} ({code}) {other} [{recovery}] {detail}",
      "decision.prompt.restart": "{summary} ({code})",
      "fault.KW_DATA_DIR_CREATE_FAILED.summary": "No data folder",
      "recovery.exit_protect_vault": "Protecting the vault"
    }
  })json");
  // The detail holds a placeholder of an earlier pair: it is not filled again.
  EXPECT_EQ(report_fault(make_fault("KW_DATA_DIR_CREATE_FAILED", "at {summary}/{recovery}")),
            kDialogDeclined);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, "error");
  EXPECT_EQ(shown[0].title, "Keepwell");
  EXPECT_EQ(shown[0].text,
            "No data folder (KW_DATA_DIR_CREATE_FAILED) {other} [Protecting the vault] at "
            "{summary}/Protecting the vault");
}

// With no table every text is its key: the summary, the title, and the prompt key, which holds no
// placeholders to fill. The last log record carries the key as its summary.
TEST_F(Faults, WithoutATranslationTableTheKeysShow) {
  Fault f = make_fault("KW_NATIVE_SHELL_FAILED", "no display");
  EXPECT_EQ(f.summary, "fault.KW_NATIVE_SHELL_FAILED.summary");
  EXPECT_EQ(report_fault(std::move(f)), kDialogDeclined);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "decision.title");
  EXPECT_EQ(shown[0].text, "decision.prompt.restart");
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(field(records.back(), "summary"), "fault.KW_NATIVE_SHELL_FAILED.summary");
}

// KW_LANG is read when make_fault runs. Switching it back without resetting the table changes only
// the next fault's summary, not the one already made.
TEST_F(Faults, SummaryIsFixedWhenTheFaultIsMade) {
  write_table(R"json({"en": {"fault.KW_PANIC_RECOVERY.summary": "Recovered"},
                  "de": {"fault.KW_PANIC_RECOVERY.summary": "Wiederhergestellt"}})json");
  ::setenv("KW_LANG", "de", 1);
  Fault f = make_fault("KW_PANIC_RECOVERY", "d");
  ::setenv("KW_LANG", "en", 1);
  EXPECT_EQ(f.summary, "Wiederhergestellt");
  EXPECT_EQ(make_fault("KW_PANIC_RECOVERY", "d").summary, "Recovered");
}

// A restart code maps Yes to kRestartAccepted and both No and Failed to kDialogDeclined.
// KW_RESTART_FAILED shows an error box and is declined even when the answer is Yes.
TEST_F(Faults, AnswersMapToResults) {
  struct Case {
    const char* code;
    DialogAnswer answer;
    int result;
    const char* kind;
  };
  for (const Case& c : {
           Case{"KW_PANIC_RECOVERY", DialogAnswer::Yes, kRestartAccepted, "yes_no_warning"},
           Case{"KW_PANIC_RECOVERY", DialogAnswer::No, kDialogDeclined, "yes_no_warning"},
           Case{"KW_PANIC_RECOVERY", DialogAnswer::Failed, kDialogDeclined, "yes_no_warning"},
           Case{"KW_RESTART_FAILED", DialogAnswer::Yes, kDialogDeclined, "error"},
           Case{"KW_RESTART_FAILED", DialogAnswer::Failed, kDialogDeclined, "error"},
       }) {
    // Cleared for each case, so index 0 is always this case's dialog.
    shown.clear();
    answer(c.answer);
    EXPECT_EQ(report_fault(make_fault(c.code, "d")), c.result) << c.code;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, c.kind);
  }
}

// Each result ends in a 0 unit, so the empty string gives a single 0. The two-byte and three-byte
// sequences each become one unit, as the expected values show.
TEST(ToWide, Utf16UnitsWithATerminatingZero) {
  EXPECT_EQ(to_wide("abc"), (std::u16string{0x61, 0x62, 0x63, 0}));
  EXPECT_EQ(to_wide(""), (std::u16string{0}));
  EXPECT_EQ(to_wide("\xC3\xA9\xE2\x82\xAC"), (std::u16string{0xE9, 0x20AC, 0}));
  // U+1F512 (a padlock) is outside the basic plane: a surrogate pair.
  EXPECT_EQ(to_wide("\xF0\x9F\x94\x92"), (std::u16string{0xD83D, 0xDD12, 0}));
  // Bytes that are not UTF-8 become U+FFFD, one per bad byte; the rest is kept.
  EXPECT_EQ(to_wide("a\xFF" "b\xC3"), (std::u16string{0x61, 0xFFFD, 0x62, 0xFFFD, 0}));
  // None of these three bytes starts a valid scalar value here, so each becomes its own U+FFFD.
  EXPECT_EQ(to_wide("\xED\xA0\x80"), (std::u16string{0xFFFD, 0xFFFD, 0xFFFD, 0}));
}

}  // namespace
}  // namespace kw::decision
