// Finding a window platform that can start before Qt is asked to start one: displays that do
// not answer, variables that are not set, plugins that are not installed.
#include "platform/display.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QProcess>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/test_env.h"
#include "support/wait.h"

namespace kw::platform {
namespace {

namespace fs = std::filesystem;

// Sets the variable when `v` holds a value, even an empty one, and removes it otherwise, so the
// cases can tell an empty variable from an unset one.
void set_or_unset(const char* name, const std::optional<std::string>& v) {
  if (v) ::setenv(name, v->c_str(), 1);
  else ::unsetenv(name);
}

// Clears the variables in kNames before each test and puts back their old values afterwards, so
// each case starts from an environment with none of them set.
class DisplayTest : public ::testing::Test {
 protected:
  // Only variables that were set are saved; one that was unset gets no entry and so stays unset
  // after the test.
  void SetUp() override {
    for (const char* name : kNames) {
      if (const char* v = std::getenv(name)) saved_.emplace_back(name, v);
      ::unsetenv(name);
    }
  }
  // Unsets all four first, dropping whatever a case set, then restores the saved pairs.
  void TearDown() override {
    for (const char* name : kNames) ::unsetenv(name);
    for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
  }

  static constexpr const char* kNames[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY",
                                           "QT_QPA_PLATFORM_PLUGIN_PATH"};
  std::vector<std::pair<std::string, std::string>> saved_;
};

// An unset or empty list gives the default order, xcb then wayland. Otherwise the list splits on
// ';' and empty entries drop out, so ";;minimal;" yields just "minimal". Options after ':' stay on
// their entry.
TEST_F(DisplayTest, CandidatesFollowTheChosenPlatformList) {
  struct Case {
    std::optional<std::string> chosen;
    std::vector<std::string> expected;
  } cases[] = {
      {std::nullopt, {"xcb", "wayland"}},
      {"", {"xcb", "wayland"}},
      {"offscreen", {"offscreen"}},
      {"wayland;xcb:nograb", {"wayland", "xcb:nograb"}},
      {";;minimal;", {"minimal"}},
  };
  for (const Case& c : cases) {
    set_or_unset("QT_QPA_PLATFORM", c.chosen);
    // "<unset>" in the message tells an unset variable from an empty one.
    EXPECT_EQ(window_platform_candidates(), c.expected) << c.chosen.value_or("<unset>");
  }
}

TEST_F(DisplayTest, PluginsAreFoundByTheirKey) {
  EXPECT_TRUE(platform_plugin_installed("offscreen"));
  EXPECT_TRUE(platform_plugin_installed("OffScreen"));
  EXPECT_TRUE(platform_plugin_installed("xcb"));
  EXPECT_FALSE(platform_plugin_installed("no-such-platform"));
  EXPECT_FALSE(platform_plugin_installed(""));
}

// An expected value beginning with '!' is the start of the error message; any other value is the
// platform that must be chosen.
TEST_F(DisplayTest, ThePlatformThatCanStartIsChosenOrEveryReasonIsGiven) {
  // No X server answers on this display. The Wayland name carries the process id, so no compositor
  // listens on it.
  const std::string unreachable = test::unused_x_display();
  const std::string no_compositor = "kw-no-compositor-" + std::to_string(::getpid());
  struct Case {
    std::optional<std::string> chosen, display, wayland;
    std::string expected;  // the platform, or the start of the error
  } cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, "!no display is available"},
      {std::nullopt, "", "", "!no display is available"},
      {std::nullopt, unreachable, std::nullopt,
       "!no display is available: xcb: cannot open the display \"" + unreachable + "\": "},
      {"xcb", std::nullopt, std::nullopt, "!no display is available: xcb: DISPLAY is not set"},
      {"xcb", unreachable, std::nullopt, "!no display is available: xcb: cannot open the display"},
      // No compositor listens there; the plugin is looked for first.
      {std::nullopt, std::nullopt, no_compositor,
       platform_plugin_installed("wayland")
           ? "!no display is available: wayland: cannot reach the display"
           : "!no display is available: no platform plugin \"wayland\" is installed"},
      {"nosuch;offscreen:fontengine=freetype", unreachable, std::nullopt,
       "offscreen:fontengine=freetype"},
      {"nosuch", std::nullopt, std::nullopt,
       "!no display is available: no platform plugin \"nosuch\" is installed"},
      {"xcb;minimal", unreachable, std::nullopt, "minimal"},
  };
  for (const Case& c : cases) {
    set_or_unset("QT_QPA_PLATFORM", c.chosen);
    set_or_unset("DISPLAY", c.display);
    set_or_unset("WAYLAND_DISPLAY", c.wayland);
    SCOPED_TRACE(c.chosen.value_or("<unset>") + " / " + c.display.value_or("<unset>"));
    auto found = usable_window_platform();
    // rfind(prefix, 0) == 0 is a prefix test. The bare message must also match exactly, so when no
    // platform was tried no reasons follow it.
    if (c.expected.starts_with('!')) {
      ASSERT_FALSE(found.ok()) << *found;
      EXPECT_EQ(found.error().rfind(c.expected.substr(1), 0), 0u) << found.error();
      if (c.expected == "!no display is available") {
        EXPECT_EQ(found.error(), c.expected.substr(1));
      }
    } else {
      ASSERT_TRUE(found.ok()) << found.error();
      EXPECT_EQ(*found, c.expected);
    }
  }
}

// A bare name is looked up under XDG_RUNTIME_DIR, and an absolute path is taken as it is. Only a
// socket with a listener counts as reachable.
TEST_F(DisplayTest, AWaylandSocketAnswersOnlyWhileSomeoneListens) {
  const fs::path runtime = test::temp_root() / "runtime";
  fs::create_directories(runtime);
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  const fs::path socket_path = runtime / "wayland-kw";

  Status missing = probe_wayland_display("wayland-kw");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().rfind("cannot reach the display \"" + socket_path.string() + "\": ", 0), 0u)
      << missing.error();

  // bind creates the socket file and listen makes connections to it succeed. The probes below
  // first pass with the listener open, then fail once it is closed, though the file remains.
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, socket_path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(fd, 4), 0);
  EXPECT_TRUE(probe_wayland_display("wayland-kw").ok());
  EXPECT_TRUE(probe_wayland_display(socket_path.string()).ok()) << "an absolute path";
  ::close(fd);
  // The file stays, but nobody listens: a compositor that went away.
  EXPECT_FALSE(probe_wayland_display("wayland-kw").ok());

  ::unsetenv("XDG_RUNTIME_DIR");
  // With XDG_RUNTIME_DIR unset, a bare name cannot be resolved, and the error says so exactly.
  Status no_runtime = probe_wayland_display("wayland-kw");
  ASSERT_FALSE(no_runtime.ok());
  EXPECT_EQ(no_runtime.error(), "XDG_RUNTIME_DIR is not set");
}

// A real X server (Xvfb) answers; once it has gone, the same display does not.
TEST_F(DisplayTest, AnXServerAnswersWhileItRuns) {
  const std::string display = test::unused_x_display();
  QProcess xvfb;
  xvfb.setProcessChannelMode(QProcess::MergedChannels);
  xvfb.start("Xvfb", {QString::fromStdString(display), "-nolisten", "tcp", "-noreset", "-screen", "0",
                      "320x200x24"});
  // Without Xvfb the test is skipped rather than failed.
  if (!xvfb.waitForStarted(5000)) GTEST_SKIP() << "Xvfb is not installed";
  // For a display such as ":99", substr(1) drops the colon, giving "/tmp/.X11-unix/X99", the
  // socket file the server uses.
  const fs::path socket_file = "/tmp/.X11-unix/X" + display.substr(1);
  (void)test::wait_until([&] { return probe_x_display(display).ok(); }, "the X server to answer");

  // The wait's result is ignored. This probe asserts instead, and on failure it prints the
  // server's merged output.
  Status answered = probe_x_display(display);
  ASSERT_TRUE(answered.ok()) << answered.error() << "\n" << xvfb.readAll().toStdString();
  ::setenv("DISPLAY", display.c_str(), 1);
  // With DISPLAY pointing at the running server and no chosen platform list, xcb, first in the
  // default order, is chosen.
  auto found = usable_window_platform();
  ASSERT_TRUE(found.ok()) << found.error();
  EXPECT_EQ(*found, "xcb");

  // Once the server has exited, the same display must fail to open and its socket file must be
  // gone.
  xvfb.terminate();
  ASSERT_TRUE(xvfb.waitForFinished(5000));
  Status gone = probe_x_display(display);
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.error().rfind("cannot open the display \"" + display + "\": ", 0), 0u) << gone.error();
  EXPECT_FALSE(fs::exists(socket_file));
}

}  // namespace
}  // namespace kw::platform
