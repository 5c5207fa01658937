/*
 * Tests for the logger: which targets and levels pass its fixed filter, the layout of a written
 * line, colour control through NO_COLOR, escaping that keeps a record on one line, a sink that
 * sees only passing records, and routing of Qt messages through the same filter. stdout_of wraps a
 * call in googletest's stdout capture, so a test can check exactly what was printed.
 */
#include "common/log.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QLoggingCategory>
#include <QtGlobal>
#include <regex>
#include <string>
#include <vector>

namespace kw {
namespace {

using log::Level;

// What reached standard output while `fn` ran.
template <class F>
std::string stdout_of(F fn) {
  ::testing::internal::CaptureStdout();
  fn();
  return ::testing::internal::GetCapturedStdout();
}

// A target passes only if it is the program's root name itself or that name followed by "::" and a
// non-empty rest, and only at Debug or above; look-alike prefixes, an empty rest, the name further
// down and platform categories all fail.
TEST(LogFilter, PassesOnlyTheProgramsTargetsAtDebugAndAbove) {
  struct Case {
    const char* target;
    Level level;
    bool passes;
  };
  for (const Case& c : {
           Case{"keepwell", Level::Info, true},
           Case{"keepwell::i18n", Level::Debug, true},
           Case{"keepwell::vault::identity", Level::Error, true},
           Case{"keepwell::ui::app_shell::remove_me_screen", Level::Warn, true},
           Case{"keepwell", Level::Trace, false},
           Case{"keepwell::decision", Level::Trace, false},
           Case{"qt.qpa.xcb", Level::Info, false},
           Case{"default", Level::Error, false},
           Case{"keepwellx", Level::Info, false},
           Case{"keepwell_extra::x", Level::Info, false},
           Case{"keepwell::", Level::Info, false},
           Case{"other::keepwell", Level::Error, false},
       }) {
    EXPECT_EQ(log::enabled(c.target, c.level), c.passes) << c.target;
    // Checks that emit prints exactly when enabled says the record passes.
    std::string out = stdout_of([&] { log::emit(c.level, c.target, "probe"); });
    EXPECT_EQ(!out.empty(), c.passes) << c.target;
  }
}

// The three variables are set before asking, yet Trace and foreign targets stay off, so the filter
// is not widened from the environment.
TEST(LogFilter, NoEnvironmentVariableWidensIt) {
  ::setenv("RUST_LOG", "trace", 1);
  ::setenv("QT_LOGGING_RULES", "*.debug=true", 1);
  ::setenv("KEEPWELL_LOG", "trace", 1);
  EXPECT_FALSE(log::enabled("keepwell", Level::Trace));
  EXPECT_FALSE(log::enabled("qt.qml", Level::Error));
}

TEST(LogLine, CarriesTimeLevelTargetMessageAndFields) {
  ::setenv("NO_COLOR", "1", 1);
  std::string out = stdout_of(
      [] { log::warn("keepwell::i18n", "Keepwell advisory", {{"code", "KW_X"}, {"detail", "a b"}}); });
  // The time is UTC with six fraction digits and a +00:00 offset, two spaces precede WARN, and
  // fields follow the message as name="value".
  EXPECT_TRUE(std::regex_match(
      out, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}\+00:00  WARN keepwell::i18n: )"
                      R"(Keepwell advisory code="KW_X" detail="a b"\n)")))
      << out;
}

TEST(LogLine, ColourUnlessNoColorIsNonEmpty) {
  struct Case {
    const char* no_color;  // nullptr: unset
    bool colour;
  };
  // Only a non-empty NO_COLOR turns colour off: unset or empty keeps it, and any value, even "0",
  // disables it.
  for (const Case& c : {Case{nullptr, true}, Case{"", true}, Case{"1", false}, Case{"0", false}}) {
    if (c.no_color == nullptr) ::unsetenv("NO_COLOR");
    else ::setenv("NO_COLOR", c.no_color, 1);
    EXPECT_EQ(log::colour_from_env(), c.colour);
    std::string out = stdout_of([] { log::error("keepwell", "coloured?", {{"k", "v"}}); });
    EXPECT_EQ(out.find('\x1b') != std::string::npos, c.colour)
        << (c.no_color ? c.no_color : "<unset>") << ": " << out;
    // Colour or not, the same words are there.
    std::string plain = std::regex_replace(out, std::regex("\x1b\\[[0-9;]*m"), "");
    EXPECT_NE(plain.find("ERROR keepwell: coloured? k=\"v\""), std::string::npos) << plain;
  }
}

TEST(LogLine, LineBreaksAndControlCharactersStayOnOneLine) {
  ::setenv("NO_COLOR", "1", 1);
  std::string out = stdout_of([] {
    log::error("keepwell::decision", "two\nlines",
               {{"detail", "first\nsecond\r\nthird"}, {"quoted", "say \"hi\" \\ \x1b[31m"}});
  });
  ASSERT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  EXPECT_NE(out.find(R"(keepwell::decision: two\nlines )"), std::string::npos) << out;
  EXPECT_NE(out.find(R"(detail="first\nsecond\r\nthird")"), std::string::npos) << out;
  EXPECT_NE(out.find(R"(quoted="say \"hi\" \\ \u{1b}[31m")"), std::string::npos) << out;
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
}

TEST(LogSink, SeesOnlyWhatPassesTheFilter) {
  std::vector<log::Record> seen;
  log::set_sink([&](const log::Record& r) { seen.push_back(r); });
  (void)stdout_of([] {
    log::info("keepwell", "kept", {{"f", "1"}});
    log::info("qt.core", "dropped");
    log::trace("keepwell", "dropped too");
  });
  // The sink captures the local vector by reference, so it is cleared before that vector goes out
  // of scope.
  log::set_sink({});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].message, "kept");
  EXPECT_EQ(seen[0].level, Level::Info);
  ASSERT_EQ(seen[0].fields.size(), 1u);
  EXPECT_EQ(seen[0].fields[0].name, "f");
}

// One category has a platform-style name and one uses the program's target, to show which of them
// the filter keeps.
Q_LOGGING_CATEGORY(kwTestQtCategory, "qt.keepwell.test")
Q_LOGGING_CATEGORY(kwProgramCategory, "keepwell::qt_bridge")

TEST(LogInstall, RoutesQtMessagesIntoTheFilterAndInstallsOnce) {
  ASSERT_TRUE(log::install_global().ok());
  std::vector<log::Record> seen;
  log::set_sink([&](const log::Record& r) { seen.push_back(r); });
  ::testing::internal::CaptureStderr();
  std::string out = stdout_of([] {
    qWarning("a Qt warning");
    qCritical("a Qt critical message");
    qCWarning(kwTestQtCategory) << "a categorised warning";
    qCInfo(kwProgramCategory) << "routed";
    log::info("keepwell", "still written");
  });
  std::string err = ::testing::internal::GetCapturedStderr();
  log::set_sink({});
  // Qt's messages went through the bridge: the filter dropped the platform's categories, and
  // Qt printed nothing of its own.
  EXPECT_EQ(err, "");
  // Of the five messages, only the program's categorised one and the direct log call reach the
  // sink, in that order.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].target, "keepwell::qt_bridge");
  EXPECT_EQ(seen[0].message, "routed");
  EXPECT_EQ(seen[1].message, "still written");
  EXPECT_EQ(out.find("Qt"), std::string::npos) << out;
  EXPECT_EQ(out.find("categorised"), std::string::npos) << out;

  // A second install fails with this exact text.
  Status again = log::install_global();
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error(), "a global default trace dispatcher has already been set");
  // Puts back Qt's default message handler so later tests are not routed through the bridge.
  qInstallMessageHandler(nullptr);
}

}  // namespace
}  // namespace kw
