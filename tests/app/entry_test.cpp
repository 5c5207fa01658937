// The entry and the fatal-fault path, end to end in a child process: the test-only probe runs the
// real entry around a scripted body, with a dialog presenter that answers from a script.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/test_env.h"

// The test's own environment, copied into the probe's environment apart from the probe's control
// variables.
extern char** environ;

namespace kw {
namespace {

namespace fs = std::filesystem;

// exit_code stays -1 when the probe could not be started; out is the shared output file, which can
// hold lines from a copy the probe restarted.
struct ProbeRun {
  int exit_code = -1;
  std::string out;
  std::string err;
  // Splits the output on newlines; a final newline adds no empty entry.
  std::vector<std::string> lines() const {
    std::vector<std::string> v;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
  }
};

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each entry becomes one line ending in a newline; an empty list gives an empty file, which the
// probe's pop_line treats as no line and answers with its fallback.
void write_lines(const fs::path& p, const std::vector<std::string>& lines) {
  std::ofstream out(p, std::ios::trunc);
  for (const auto& l : lines) out << l << "\n";
}

class EntryProbe : public ::testing::Test {
 protected:
  // One fixed output file per temporary root; run opens it for appending, so callers remove it
  // when one test runs the probe more than once.
  fs::path out_path() const { return test::temp_root() / "probe.out"; }

  // Runs the probe with the body modes and dialog answers given; waits for it (not for a copy it
  // started).
  ProbeRun run(const std::vector<std::string>& script, const std::vector<std::string>& answers,
               const fs::path& exe = KW_ENTRY_PROBE_EXE,
               const std::vector<std::string>& extra_env = {"NO_COLOR=1"}) {
    const fs::path script_path = test::temp_root() / "probe.script";
    const fs::path answers_path = test::temp_root() / "probe.answers";
    const fs::path err_path = test::temp_root() / "probe.err";
    write_lines(script_path, script);
    write_lines(answers_path, answers);

    // Inherited KW_PROBE_ and NO_COLOR entries are dropped so the values set below are the only
    // ones the probe sees.
    std::vector<std::string> env_storage;
    for (char** e = environ; *e != nullptr; ++e) {
      std::string_view kv(*e);
      if (kv.starts_with("KW_PROBE_") || kv.starts_with("NO_COLOR=")) continue;
      env_storage.emplace_back(kv);
    }
    env_storage.push_back("KW_PROBE_SCRIPT=" + script_path.string());
    env_storage.push_back("KW_PROBE_ANSWERS=" + answers_path.string());
    env_storage.insert(env_storage.end(), extra_env.begin(), extra_env.end());
    std::vector<char*> envp;
    // envp points into the strings of env_storage, which must stay alive until posix_spawn
    // returns.
    for (auto& s : env_storage) envp.push_back(s.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Appending: a copy started by the probe writes to the same file.
    posix_spawn_file_actions_addopen(&fa, 1, out_path().c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string exe_s = exe.string();
    // Only the program name is passed, so the probe reports argc=1.
    char* argv[] = {exe_s.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawn(&pid, exe_s.c_str(), &fa, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&fa);
    // EXPECT rather than ASSERT, because this helper returns a value; on failure the caller gets
    // the default ProbeRun with exit_code -1.
    EXPECT_EQ(rc, 0) << "cannot start " << exe_s;
    ProbeRun r;
    if (rc != 0) return r;
    int status = 0;
    // Waits only for the direct child; a copy it started may still be running and writing when run
    // returns.
    waitpid(pid, &status, 0);
    // A normal exit gives its status; a process killed by a signal maps to 128 plus the signal
    // number, so SIGABRT (6) gives 134.
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = slurp(out_path());
    r.err = slurp(err_path);
    return r;
  }

  // Waits (bounded) until the output holds a line matching `re`; returns the whole output.
  std::string wait_for_output(const std::regex& re) {
    // Polls the output every 50 ms up to 400 times, about 20 seconds in all.
    for (int i = 0; i < 400; ++i) {
      std::string out = slurp(out_path());
      if (std::regex_search(out, re)) return out;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // On timeout the output is returned anyway, so the caller's later checks fail and show what
    // was written.
    return slurp(out_path());
  }

  // A small translation table in the working folder, so dialog texts can be checked.
  void write_table() {
    // Translation keys for the dialog and fault texts; the prompt templates join their parts with
    // "|" so each part can be compared in the dialog line.
    fs::create_directories(test::work_dir() / "data");
    std::ofstream(test::work_dir() / "data" / "keepwell_i18n.json") << R"json({
      "en": {
        "decision.title": "Keepwell recovery",
        "decision.prompt.restart": "{summary} ({code})|{detail}|{recovery}|restart?",
        "decision.prompt.exit": "{summary} ({code})|{detail}|{recovery}|exit",
        "fault.KW_PANIC_RECOVERY.summary": "A panic was recovered",
        "fault.unclassified.summary": "Unclassified fault",
        "fault.KW_DATA_DIR_CREATE_FAILED.summary": "Data folder missing",
        "fault.KW_RESTART_FAILED.summary": "Restart failed",
        "recovery.retry_fresh_process": "Restart the program",
        "recovery.exit_protect_vault": "The program stops to protect the vault"
      }
    })json";
  }
};

std::vector<std::string> matching(const std::vector<std::string>& lines, const std::string& needle) {
  std::vector<std::string> out;
  for (const auto& l : lines) {
    if (l.find(needle) != std::string::npos) out.push_back(l);
  }
  return out;
}

// Index of the first line holding the needle, or -1; used to check the order in which lines were
// written.
std::ptrdiff_t index_of(const std::vector<std::string>& lines, const std::string& needle) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find(needle) != std::string::npos) return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

std::string field(const std::string& line, const std::string& name) {
  std::smatch m;
  // Matches name="..." with backslash-escaped characters allowed inside, so the value is returned
  // exactly as logged, escapes kept; a missing field gives "<missing>", which fails any comparison
  // visibly.
  std::regex re(" " + name + "=\"((?:[^\"\\\\]|\\\\.)*)\"");
  if (std::regex_search(line, m, re)) return m[1];
  return "<missing>";
}

TEST_F(EntryProbe, PanicInBodyIsHookedThenRecoveredAndRefusingTheRestartExitsOne) {
  write_table();
  ProbeRun r = run({"panic"}, {"no"});
  EXPECT_EQ(r.exit_code, 1);
  auto lines = r.lines();

  auto hooks = matching(lines, "Keepwell panic trapped");
  ASSERT_EQ(hooks.size(), 1u) << r.out;
  auto site = matching(lines, "PROBE site ");
  ASSERT_EQ(site.size(), 1u);
  // The probe prints the site and raises the panic on the same source line, so the hook's location
  // must equal that printed site.
  EXPECT_EQ(field(hooks[0], "location"), site[0].substr(std::string("PROBE site ").size()));
  EXPECT_TRUE(field(hooks[0], "location").starts_with("tests/app/entry_probe_main.cpp:"));
  EXPECT_EQ(field(hooks[0], "code"), "KW_PANIC_HOOK");
  EXPECT_EQ(field(hooks[0], "payload"), "vault index went missing");
  EXPECT_NE(hooks[0].find("ERROR keepwell::decision:"), std::string::npos);

  auto faults = matching(lines, "Keepwell critical issue");
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(field(faults[0], "code"), "KW_PANIC_RECOVERY");
  EXPECT_EQ(field(faults[0], "summary"), "A panic was recovered");
  // The expected detail holds backslash-n pairs because the field is read from the log line with
  // its escapes kept.
  EXPECT_EQ(field(faults[0], "detail"),
            "A panic contaminated the current process: vault index went missing\\n\\n"
            "Keepwell recommends restart to restore a clean in-memory state.");

  auto dialogs = matching(lines, "PROBE dialog ");
  ASSERT_EQ(dialogs.size(), 1u);
  // The probe's escape() turns each newline in the dialog text into backslash-n, and the text
  // follows the restart prompt template from the table.
  EXPECT_EQ(dialogs[0],
            "PROBE dialog warning answer=no title=Keepwell recovery text=A panic was recovered "
            "(KW_PANIC_RECOVERY)|A panic contaminated the current process: vault index went "
            "missing\\n\\nKeepwell recommends restart to restore a clean in-memory state.|Restart "
            "the program|restart?");

  // Hook first (where the panic was raised), then the fault, then the question.
  EXPECT_LT(index_of(lines, "Keepwell panic trapped"), index_of(lines, "Keepwell critical issue"));
  EXPECT_LT(index_of(lines, "Keepwell critical issue"), index_of(lines, "PROBE dialog"));
  // The process ended from the fatal-fault path, not by returning; nothing went to stderr.
  EXPECT_EQ(index_of(lines, "PROBE end"), -1);
  EXPECT_EQ(r.err, "");
}

TEST_F(EntryProbe, AcceptingTheRestartStartsANewCopyWithoutArgumentsAndExitsZero) {
  // The first run panics and the answer yes accepts the restart; the new copy pops the next script
  // line, "ok", because pop_line writes the remaining lines back to the script file.
  ProbeRun r = run({"panic", "ok"}, {"yes"});
  EXPECT_EQ(r.exit_code, 0);
  std::smatch first;
  ASSERT_TRUE(std::regex_search(r.out, first, std::regex("PROBE start pid=(\\d+) argc=1")));
  const std::string first_pid = first[1];
  // The new copy runs the next body and ends normally.
  std::string out = wait_for_output(std::regex("PROBE end pid=\\d+ rc=0"));
  std::smatch second;
  ASSERT_TRUE(std::regex_search(out, second, std::regex("PROBE body pid=(\\d+) mode=ok")));
  // A different pid shows the body ran in a new process, not again in the first one.
  EXPECT_NE(second[1], first_pid);
  EXPECT_TRUE(std::regex_search(out, std::regex("PROBE start pid=" + std::string(second[1]) + " argc=1")));
  EXPECT_TRUE(std::regex_search(out, std::regex("PROBE end pid=" + std::string(second[1]) + " rc=0")));
}

TEST_F(EntryProbe, PanicsWithoutTextPayloadNameTheirKind) {
  struct Case {
    const char* mode;
    const char* hook_payload;
    const char* hook_location_prefix;
    const char* detail_start;
  };
  for (const Case& c : {
           // A panic_any payload that is not text: the hook names it "non-string panic payload"
           // while the fault detail says "Unknown panic payload".
           Case{"panic_any", "non-string panic payload", "tests/app/entry_probe_main.cpp:",
                "A panic contaminated the current process: Unknown panic payload"},
           // A C++ exception that is not a panic escapes the body: hooked where it is caught.
           Case{"throw", "map::at", "unknown location",
                "A panic contaminated the current process: map::at"},
       }) {
    // The output file is opened for appending, so it is removed first to keep one case from seeing
    // the previous case's lines.
    std::filesystem::remove(out_path());
    ProbeRun r = run({c.mode}, {"no"});
    EXPECT_EQ(r.exit_code, 1) << c.mode;
    auto lines = r.lines();
    auto hooks = matching(lines, "Keepwell panic trapped");
    ASSERT_EQ(hooks.size(), 1u) << r.out;
    EXPECT_EQ(field(hooks[0], "payload"), c.hook_payload);
    EXPECT_TRUE(field(hooks[0], "location").starts_with(c.hook_location_prefix)) << hooks[0];
    auto faults = matching(lines, "Keepwell critical issue");
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_TRUE(field(faults[0], "detail").starts_with(c.detail_start)) << faults[0];
    EXPECT_EQ(matching(lines, "PROBE dialog warning").size(), 1u);
  }
}

// The panic is raised inside block_on on a worker thread and must still be hooked exactly once and
// reported as a recovered panic.
TEST_F(EntryProbe, PanicOnAWorkerIsHookedThereAndReachesTheGuard) {
  ProbeRun r = run({"worker_panic"}, {"no"});
  EXPECT_EQ(r.exit_code, 1);
  auto lines = r.lines();
  auto hooks = matching(lines, "Keepwell panic trapped");
  ASSERT_EQ(hooks.size(), 1u) << r.out;
  EXPECT_EQ(field(hooks[0], "payload"), "worker lost its socket");
  auto faults = matching(lines, "Keepwell critical issue");
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(field(faults[0], "code"), "KW_PANIC_RECOVERY");
}

TEST_F(EntryProbe, PanicInAWindowCallbackNeverEntersTheEventLoop) {
  ProbeRun r = run({"callback_panic"}, {"no"});
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  auto lines = r.lines();
  EXPECT_EQ(matching(lines, "Keepwell panic trapped").size(), 1u) << r.out;
  auto faults = matching(lines, "Keepwell critical issue");
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(field(faults[0], "code"), "KW_PANIC_RECOVERY");
  EXPECT_EQ(matching(lines, "PROBE dialog warning").size(), 1u);
  // The callback was queued before the event loop started; the test expects the loop never to
  // return to the probe.
  EXPECT_EQ(index_of(lines, "event loop returned"), -1);
}

TEST_F(EntryProbe, ReturnedFaultsEndByTheirPolicy) {
  write_table();
  struct Case {
    const char* mode;
    const char* answer;
    int exit_code;
    const char* log_message;
    const char* dialog;  // "" for none
  };
  for (const Case& c : {
           // Unknown code: the unclassified policy (warning, restart question), code kept.
           Case{"fault KW_NOT_IN_THE_TABLE", "no", 1, "Keepwell warning",
                "PROBE dialog warning answer=no title=Keepwell recovery text=Unclassified fault "
                "(KW_NOT_IN_THE_TABLE)|probe detail|Restart the program|restart?"},
           Case{"fault KW_DATA_DIR_CREATE_FAILED", "yes", 1, "Keepwell critical issue",
                "PROBE dialog error answer=yes title=Keepwell recovery text=Data folder missing "
                "(KW_DATA_DIR_CREATE_FAILED)|probe detail|The program stops to protect the "
                "vault|exit"},
           // Advisory: logged only; as the end of a run it still ends with 1.
           Case{"fault KW_UPDATER_WARNING", "yes", 1, "Keepwell advisory", ""},
           // A question that cannot be shown counts as No.
           Case{"fault KW_NOT_IN_THE_TABLE", "fail", 1, "Keepwell warning",
                "PROBE dialog warning answer=fail"},
       }) {
    std::filesystem::remove(out_path());
    ProbeRun r = run({c.mode}, {c.answer});
    EXPECT_EQ(r.exit_code, c.exit_code) << c.mode;
    auto lines = r.lines();
    auto logged = matching(lines, c.log_message);
    ASSERT_EQ(logged.size(), 1u) << r.out;
    // The mode without its "fault " prefix (6 characters) is the code, so "fault
    // KW_UPDATER_WARNING" gives KW_UPDATER_WARNING.
    EXPECT_EQ(field(logged[0], "code"), std::string(c.mode).substr(6));
    auto dialogs = matching(lines, "PROBE dialog");
    if (std::string(c.dialog).empty()) {
      EXPECT_TRUE(dialogs.empty()) << c.mode;
    } else {
      ASSERT_EQ(dialogs.size(), 1u) << c.mode;
      EXPECT_TRUE(dialogs[0].starts_with(c.dialog)) << dialogs[0];
    }
    // Nothing was started again.
    EXPECT_EQ(matching(lines, "PROBE start").size(), 1u);
  }
}

TEST_F(EntryProbe, AdvisoryReportShowsNoDialogAndTheRunGoesOn) {
  ProbeRun r = run({"report KW_INBOX_BAD_JSON"}, {"yes"});
  EXPECT_EQ(r.exit_code, 0);
  auto lines = r.lines();
  auto logged = matching(lines, "Keepwell advisory");
  ASSERT_EQ(logged.size(), 1u);
  // An advisory is logged at WARN level under the decision target.
  EXPECT_NE(logged[0].find(" WARN keepwell::decision:"), std::string::npos);
  EXPECT_TRUE(matching(lines, "PROBE dialog").empty());
  EXPECT_EQ(matching(lines, "PROBE reported result=0").size(), 1u);
  // The single rc=0 line is the end line of the one run, so the run went on after the report.
  EXPECT_EQ(matching(lines, "rc=0").size(), 1u);
}

TEST_F(EntryProbe, SuccessfulBodyReturnsZero) {
  ProbeRun r = run({"ok"}, {});
  EXPECT_EQ(r.exit_code, 0);
  auto lines = r.lines();
  EXPECT_EQ(matching(lines, "PROBE end").size(), 1u);
  EXPECT_EQ(matching(lines, "keepwell::decision").size(), 0u);
  EXPECT_EQ(r.err, "");
}

TEST_F(EntryProbe, RunTimeThatCannotBeBuiltAsksForARestart) {
  ProbeRun r = run({"runtime_fail"}, {"no"});
  EXPECT_EQ(r.exit_code, 1);
  auto lines = r.lines();
  auto faults = matching(lines, "Keepwell critical issue");
  ASSERT_EQ(faults.size(), 1u) << r.out;
  EXPECT_EQ(field(faults[0], "code"), "KW_ASYNC_RUNTIME_BUILD_FAILED");
  // start_thread throws on its first call, so the failure names worker 0.
  EXPECT_TRUE(field(faults[0], "detail").starts_with(
      "Async runtime initialisation failed: failed to spawn worker thread 0: thread limit reached"))
      << faults[0];
  EXPECT_EQ(matching(lines, "PROBE dialog warning").size(), 1u);
  // No body line: the body never runs when the runtime cannot be built.
  EXPECT_TRUE(matching(lines, "PROBE body").empty());
}

// The probe installs the global logging facility before run_entry, so the entry's own install
// fails; the test expects a non-zero exit with the message on standard error, without running the
// body or the panic hook.
TEST_F(EntryProbe, SecondLoggingFacilityEndsAtOnceWithTheDefaultReport) {
  ProbeRun r = run({"double_logging"}, {});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("Unable to install global subscriber"), std::string::npos) << r.err;
  auto lines = r.lines();
  EXPECT_TRUE(matching(lines, "PROBE body").empty());
  EXPECT_TRUE(matching(lines, "Keepwell panic trapped").empty());
}

TEST_F(EntryProbe, RestartThatCannotStartTheCopyReportsAndExitsOne) {
  write_table();
  // A copy of the probe that deletes its own file, so the new copy cannot be started.
  const fs::path copy = test::temp_root() / "probe-copy";
  // The probe is copied so that deleting the running file removes only the copy, not the probe
  // shared by the other tests.
  fs::copy_file(KW_ENTRY_PROBE_EXE, copy);
  // Gives the owner read, write and execute on the copy so it can be started.
  fs::permissions(copy, fs::perms::owner_all);
  // Yes accepts the restart; the next answer is read for the error dialog, where any answer other
  // than yes or fail returns Ok, and the answer is logged as given.
  ProbeRun r = run({"unlink_self"}, {"yes", "ok"}, copy);
  EXPECT_EQ(r.exit_code, 1) << r.out;
  auto lines = r.lines();
  auto dialogs = matching(lines, "PROBE dialog");
  ASSERT_EQ(dialogs.size(), 2u) << r.out;
  EXPECT_TRUE(dialogs[0].starts_with("PROBE dialog warning answer=yes")) << dialogs[0];
  EXPECT_TRUE(dialogs[1].starts_with("PROBE dialog error answer=ok title=Keepwell recovery "
                                     "text=Restart failed (KW_RESTART_FAILED)|Keepwell attempted "
                                     "self-correction but could not relaunch the app: "))
      << dialogs[1];
  // One start line only: the copy that deleted its own file was never started again.
  EXPECT_EQ(matching(lines, "PROBE start").size(), 1u);
}

}  // namespace
}  // namespace kw
