// The whole program in a subprocess under the offscreen platform: the start-up log in order, a
// bad matrix, an unreachable update server, a missing display, and how the session state file
// records a clean close, a quit and a killed run.
//
// Each run gets its own home, inbox and runtime folders and a working folder whose "data"
// holds the shipped resources. The update check goes to a closed port on this machine through
// "updater.json" in the data folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "common/files.h"
#include "support/damaged_files.h"
#include "support/test_env.h"

namespace kw::test {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int exit_code = -1;
  bool finished = false;
  std::string out;
};

class EndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = temp_root() / "e2e";
    home_ = root_ / "home";
    work_ = root_ / "work";
    fs::create_directories(home_);
    fs::create_directories(work_ / "data");
    fs::create_directories(root_ / "runtime");
    ::chmod((root_ / "runtime").c_str(), 0700);
    const fs::path shipped = source_dir() / "data";
    for (const char* name : {"keepwell_i18n.json", "exchange_packages.json", "normalization"}) {
      fs::create_symlink(shipped / name, work_ / "data" / name);
    }
  }

  fs::path data_folder() const { return home_ / ".keepwell"; }
  fs::path diagnostics() const { return data_folder() / "diagnostics"; }

  // Points the update check at a port on this machine where nothing listens.
  void unreachable_update_server() {
    fs::create_directories(data_folder());
    ASSERT_TRUE(write_file_atomic(data_folder() / "updater.json",
                                  R"({"base_url": "https://127.0.0.1:9"})")
                    .ok());
  }

  QProcessEnvironment environment(bool display) const {
    QProcessEnvironment env;
    env.insert("PATH", "/usr/bin:/bin");
    env.insert("HOME", QString::fromStdString(home_.string()));
    env.insert("USERPROFILE", QString::fromStdString(home_.string()));
    env.insert("LOCALAPPDATA", QString::fromStdString((root_ / "local").string()));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString((root_ / "runtime").string()));
    env.insert("NO_COLOR", "1");
    env.insert("LANG", "C.UTF-8");
    // Under the sanitizer build the program runs with the same checks as the test.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
      if (const char* value = std::getenv(name)) env.insert(name, QString::fromUtf8(value));
    }
    if (display) {
      env.insert("QT_QPA_PLATFORM", "offscreen");
      env.insert("QT_QUICK_BACKEND", "software");
    }
    return env;
  }

  void start(QProcess& p, const char* exe, bool display, const QStringList& extra = {}) const {
    QProcessEnvironment env = environment(display);
    for (const QString& kv : extra) env.insert(kv.section('=', 0, 0), kv.section('=', 1));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QString::fromStdString(work_.string()));
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QString::fromUtf8(exe), {});
    ASSERT_TRUE(p.waitForStarted(10'000)) << exe;
  }

  Outcome run(const char* exe, bool display, const QStringList& extra = {}) const {
    QProcess p;
    start(p, exe, display, extra);
    Outcome o;
    o.finished = p.waitForFinished(60'000);
    if (!o.finished) p.kill(), p.waitForFinished(5'000);
    o.exit_code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    o.out = p.readAll().toStdString();
    return o;
  }

  Outcome probe(const char* session) const {
    return run(KW_APP_PROBE, true, {QStringLiteral("KW_PROBE_SESSION=") + session});
  }

  // The position of each text in the output, failing when one is missing or out of order.
  static void expect_in_order(const std::string& out, const std::vector<std::string>& texts) {
    std::size_t at = 0;
    for (const std::string& t : texts) {
      std::size_t found = out.find(t, at);
      ASSERT_NE(found, std::string::npos) << "missing after byte " << at << ": " << t << "\n"
                                          << out;
      at = found + t.size();
    }
  }

  fs::path root_;
  fs::path home_;
  fs::path work_;
};

const std::vector<std::string> kBanner = {
    " INFO keepwell: Keepwell v0.3.1 native shell starting\n",
    " INFO keepwell: Keepwell locale resolved to 'c'\n",
    " INFO keepwell: Keepwell supports locales: [\"en\", \"es\", \"fr\", \"de\"]\n",
    " INFO keepwell: Keepwell fault table loaded with 23 policies\n",
    " INFO keepwell: Keepwell loaded 5 required normalization matrices\n",
};

TEST_F(EndToEndTest, TheProgramLogsItsStartInOrderAndAnUnreachableUpdateServerOnlyWarns) {
  unreachable_update_server();
  QProcess p;
  start(p, KW_KEEPWELL_EXE, true);
  // The window session is under way once the start-up diagnostics are written.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!fs::exists(diagnostics() / "latest_startup.json") &&
         std::chrono::steady_clock::now() < deadline) {
    ASSERT_FALSE(p.waitForFinished(50)) << p.readAll().toStdString();
  }
  ASSERT_TRUE(fs::exists(diagnostics() / "latest_startup.json"));
  // A quiet window on purpose: the program must not end by itself in it. The files below are
  // written before the start-up diagnostics.
  EXPECT_FALSE(p.waitForFinished(1'500)) << "the window session should still run";
  EXPECT_TRUE(fs::exists(diagnostics() / "session_state.json"));
  EXPECT_TRUE(fs::is_directory(root_ / "local" / "Lodestar" / "inbox"));
  p.kill();
  p.waitForFinished(5'000);
  const std::string out = p.readAll().toStdString();

  std::vector<std::string> expected = kBanner;
  expected.push_back(" WARN keepwell::decision: Keepwell advisory code=\"KW_UPDATER_WARNING\"");
  expected.push_back("detail=\"Keepwell trapped the updater issue and continued startup: fetch version: ");
  expect_in_order(out, expected);
  EXPECT_EQ(out.find(" ERROR "), std::string::npos) << out;

  // A run that was killed did not end cleanly: the next start says so, on the window too.
  Outcome next = probe("close");
  EXPECT_EQ(next.exit_code, 0) << next.out;
  expect_in_order(next.out, {kBanner.back(),
                             " WARN keepwell: Keepwell recovered from a previous ungraceful exit\n",
                             "PROBE window shown\n", "PROBE diagnostics_line=Recovered from an "
                                                     "unexpected shutdown at 20"});
  auto notes = read_file(diagnostics() / "resume_notes.jsonl");
  ASSERT_TRUE(notes.ok());
  // One note, for the killed run.
  std::size_t count = 0;
  for (std::size_t at = notes->find("recovered_at_utc"); at != std::string::npos;
       at = notes->find("recovered_at_utc", at + 1)) {
    ++count;
  }
  EXPECT_EQ(count, 1u) << *notes;
}

TEST_F(EndToEndTest, TheWindowStartsWithTheStoredFeedbackHistory) {
  unreachable_update_server();
  ASSERT_TRUE(write_file_atomic(data_folder() / "feedback.json",
                                R"([{"category": "bug", "contact": null,
                                     "created_at": "2026-03-04T10:00:00+00:00",
                                     "message": "Kept from last time"}])")
                  .ok());
  Outcome o = probe("close");
  EXPECT_EQ(o.exit_code, 0) << o.out;
  expect_in_order(o.out, {"PROBE window shown\n", "PROBE feedback_history=Bug Report  |  "
                                                   "2026-03-04T10:00:00+00:00\n\nKept from last time\n"});
}

TEST_F(EndToEndTest, ABadMatrixEndsTheRunWithExitCodeOneBeforeAnyFileIsWritten) {
  fs::remove(work_ / "data" / "normalization");
  fs::copy(source_dir() / "data" / "normalization", work_ / "data" / "normalization");
  ASSERT_TRUE(write_file_atomic(work_ / "data" / "normalization" / "tidemark.json", "{").ok());

  // Without a display the error box cannot be shown; the run ends all the same.
  Outcome o = run(KW_KEEPWELL_EXE, false);
  ASSERT_TRUE(o.finished);
  EXPECT_EQ(o.exit_code, 1) << o.out;
  expect_in_order(o.out, {kBanner[3], " ERROR keepwell::decision: Keepwell critical issue "
                                      "code=\"KW_NORMALIZATION_MATRIX_INVALID\""});
  EXPECT_EQ(o.out.find("Keepwell loaded 5 required"), std::string::npos);
  EXPECT_FALSE(fs::exists(data_folder()));
  EXPECT_FALSE(fs::exists(root_ / "local" / "Lodestar"));

  // With a display the box announces the exit.
  Outcome shown = run(KW_APP_PROBE, true);
  EXPECT_EQ(shown.exit_code, 1) << shown.out;
  expect_in_order(shown.out, {"KW_NORMALIZATION_MATRIX_INVALID", "PROBE dialog exit\n"});
  EXPECT_FALSE(fs::exists(data_folder()));
}

TEST_F(EndToEndTest, AMissingDisplayIsTheShellFaultNotAnAbort) {
  unreachable_update_server();
  Outcome o = run(KW_KEEPWELL_EXE, false);
  ASSERT_TRUE(o.finished);
  EXPECT_EQ(o.exit_code, 1) << o.out;
  expect_in_order(o.out, {kBanner.back(), "KW_UPDATER_WARNING",
                          " ERROR keepwell::decision: Keepwell critical issue "
                          "code=\"KW_NATIVE_SHELL_FAILED\"",
                          "detail=\"The window platform failed to start: no display is available\""});
  // The window never came: the run counts as unfinished.
  EXPECT_TRUE(fs::exists(diagnostics() / "session_state.json"));
}

// Qt ends the process when its platform cannot start; the program finds that out first and
// reports the shell fault, whose question cannot be shown either and counts as refused.
TEST_F(EndToEndTest, AnUnreachableDisplayIsTheShellFaultNotAnAbort) {
  unreachable_update_server();
  const QString unreachable = QString::fromStdString(unused_x_display());
  struct Case {
    QStringList env;
    std::string detail;
  } cases[] = {
      {{"DISPLAY=" + unreachable},
       "no display is available: xcb: cannot open the display \\\"" + unreachable.toStdString()},
      {{"QT_QPA_PLATFORM=xcb", "DISPLAY=" + unreachable}, "no display is available: xcb: cannot"},
      {{"WAYLAND_DISPLAY=kw-no-compositor"}, "no display is available: "},
      {{"QT_QPA_PLATFORM=nosuch"},
       "no display is available: no platform plugin \\\"nosuch\\\" is installed"},
      // Installed, but with no screen device to draw on here.
      {{"QT_QPA_PLATFORM=eglfs"}, "no display is available: eglfs: the platform cannot start here"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env.join(' ').toStdString());
    fs::remove_all(diagnostics());
    Outcome o = run(KW_KEEPWELL_EXE, false, c.env);
    ASSERT_TRUE(o.finished);
    EXPECT_EQ(o.exit_code, 1) << o.out;
    expect_in_order(o.out, {kBanner.back(), "KW_UPDATER_WARNING",
                            " ERROR keepwell::decision: Keepwell critical issue "
                            "code=\"KW_NATIVE_SHELL_FAILED\"",
                            "detail=\"The window platform failed to start: " + c.detail});
    EXPECT_TRUE(fs::exists(diagnostics() / "session_state.json"));
  }

  // A fault before the window (a damaged matrix) asks for its dialog on the same display.
  fs::remove(work_ / "data" / "normalization");
  fs::copy(source_dir() / "data" / "normalization", work_ / "data" / "normalization");
  ASSERT_TRUE(write_file_atomic(work_ / "data" / "normalization" / "tidemark.json", "{").ok());
  fs::remove_all(data_folder());
  Outcome o = run(KW_KEEPWELL_EXE, false, {"DISPLAY=" + unreachable});
  ASSERT_TRUE(o.finished);
  EXPECT_EQ(o.exit_code, 1) << o.out;
  expect_in_order(o.out, {kBanner[3], " ERROR keepwell::decision: Keepwell critical issue "
                                      "code=\"KW_NORMALIZATION_MATRIX_INVALID\""});
  EXPECT_FALSE(fs::exists(data_folder()));
}

// One bad write of the session file must not stop every later start.
TEST_F(EndToEndTest, ADamagedSessionFileIsSetAsideAndTheWindowStillComes) {
  unreachable_update_server();
  const fs::path state = diagnostics() / "session_state.json";
  for (const std::string& content : {std::string("{\n  \"run_id\": \"0000"), std::string(),
                                    std::string("not json at all")}) {
    SCOPED_TRACE(content);
    fs::remove_all(diagnostics());
    fs::create_directories(diagnostics());
    ASSERT_TRUE(write_file_atomic(state, content).ok());

    Outcome o = probe("close");
    EXPECT_EQ(o.exit_code, 0) << o.out;
    const auto aside = damaged_copies(state);
    ASSERT_EQ(aside.size(), 1u) << o.out;
    EXPECT_EQ(*read_file(aside[0]), content);
    expect_in_order(o.out, {kBanner.back(),
                            " WARN keepwell: Damaged session_state.json moved aside to " +
                                aside[0].string() + ": Invalid JSON in " + state.string(),
                            "PROBE window shown\n", "PROBE runtime_title=Create Your Vault\n",
                            "PROBE body returned\n"});
    EXPECT_EQ(o.out.find("KW_RUNTIME_DIAGNOSTICS_START_FAILED"), std::string::npos) << o.out;

    // The next start is clean.
    Outcome next = probe("close");
    EXPECT_EQ(next.exit_code, 0) << next.out;
    expect_in_order(next.out, {"PROBE window shown\n",
                               "PROBE diagnostics_line=Last session ended cleanly.\n"});
    EXPECT_EQ(next.out.find("Damaged"), std::string::npos) << next.out;
    EXPECT_EQ(next.out.find("ungraceful"), std::string::npos) << next.out;
    EXPECT_EQ(damaged_copies(state), aside);
  }
}

// Started from a folder without "data" (a launcher, a terminal in the home folder), the program
// uses the resources that ship beside it.
TEST_F(EndToEndTest, StartedFromAnEmptyFolderTheProgramFindsItsShippedDataAndReachesTheGate) {
  unreachable_update_server();
  fs::remove_all(work_ / "data");
  ASSERT_TRUE(fs::is_empty(work_));
  Outcome o = probe("close");
  EXPECT_EQ(o.exit_code, 0) << o.out;
  expect_in_order(o.out, {kBanner[4], "PROBE window shown\n", "PROBE active_page=home\n",
                          "PROBE runtime_title=Create Your Vault\n", "PROBE body returned\n"});
  EXPECT_EQ(o.out.find("KW_NORMALIZATION_MATRIX_INVALID"), std::string::npos) << o.out;
  EXPECT_EQ(o.out.find("key fallback mode"), std::string::npos) << o.out;
  EXPECT_TRUE(fs::is_empty(work_)) << "nothing is written to the working folder";
}

TEST_F(EndToEndTest, ClosingTheWindowEndsCleanlyAndQuittingDoesNot) {
  unreachable_update_server();

  Outcome closed = probe("close");
  EXPECT_EQ(closed.exit_code, 0) << closed.out;
  expect_in_order(closed.out, {kBanner[0], kBanner.back(), "KW_UPDATER_WARNING",
                               "PROBE window shown\n", "PROBE active_page=home\n",
                               "PROBE runtime_title=Create Your Vault\n",
                               "PROBE diagnostics_line=Last session ended cleanly.\n",
                               "PROBE stat_total=0\n", "PROBE body returned\n"});
  EXPECT_EQ(closed.out.find("ungraceful"), std::string::npos);
  EXPECT_FALSE(fs::exists(diagnostics() / "session_state.json"));
  EXPECT_TRUE(fs::exists(diagnostics() / "latest_startup.json"));

  // The quit control ends the process from its handler: exit code 0, session state left.
  Outcome quit = probe("exit_app");
  EXPECT_EQ(quit.exit_code, 0) << quit.out;
  EXPECT_NE(quit.out.find("PROBE window shown\n"), std::string::npos) << quit.out;
  EXPECT_EQ(quit.out.find("PROBE body returned"), std::string::npos) << quit.out;
  EXPECT_EQ(quit.out.find("ungraceful"), std::string::npos);
  EXPECT_TRUE(fs::exists(diagnostics() / "session_state.json"));

  Outcome after = probe("close");
  EXPECT_EQ(after.exit_code, 0) << after.out;
  expect_in_order(after.out, {" WARN keepwell: Keepwell recovered from a previous ungraceful exit\n",
                              "PROBE window shown\n",
                              "PROBE diagnostics_line=Recovered from an unexpected shutdown at "});
  EXPECT_FALSE(fs::exists(diagnostics() / "session_state.json"));
}

// A warning the engine reports after start-up is one WARN line of the window's log target,
// with its file and line, and the session goes on to a clean end.
TEST_F(EndToEndTest, AWindowWarningAfterStartUpIsLoggedAndTheSessionRunsOn) {
  unreachable_update_server();
  Outcome o = probe("warn");
  ASSERT_TRUE(o.finished) << o.out;
  EXPECT_EQ(o.exit_code, 0) << o.out;
  expect_in_order(o.out, {"PROBE window shown\n", "PROBE provoking a warning\n",
                          " WARN keepwell::ui::app_shell: ReferenceError: no_such_name is not "
                          "defined file=\"file:///probe/ProbeWarning.qml\" line=\"3\"\n",
                          "PROBE body returned\n"});
  EXPECT_FALSE(fs::exists(diagnostics() / "session_state.json")) << "the run ended cleanly";
}

}  // namespace
}  // namespace kw::test
