// The main of every GoogleTest executable. Each test runs with HOME, USERPROFILE,
// LOCALAPPDATA, XDG_DATA_HOME and the working directory pointed at a fresh temporary folder,
// never at the real home; the folder is removed after the test. XDG_RUNTIME_DIR points at a
// folder of the process's own, removed when it ends.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "support/test_env.h"
#include "support/write_protect.h"
#include "ui/qml_engine.h"

namespace kw::test {
namespace {

std::filesystem::path g_root;
std::filesystem::path g_start_dir;

std::filesystem::path make_temp(const std::filesystem::path& in, const char* prefix) {
  std::string templ = (in / (std::string(prefix) + "XXXXXX")).string();
  if (::mkdtemp(templ.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  return templ;
}

class FreshHome : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    g_root = make_temp(std::filesystem::temp_directory_path(), "kwtest-");
    for (const char* sub : {"home", "localappdata", "xdg-data", "work"}) {
      std::filesystem::create_directories(g_root / sub);
    }
    ::setenv("HOME", (g_root / "home").c_str(), 1);
    ::setenv("USERPROFILE", (g_root / "home").c_str(), 1);
    ::setenv("LOCALAPPDATA", (g_root / "localappdata").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (g_root / "xdg-data").c_str(), 1);
    ::unsetenv("KW_LANG");
    ::unsetenv("XDG_CONFIG_HOME");  // the user-dirs file (download folder) comes from the home
    ::unsetenv("XDG_CACHE_HOME");   // caches (Qt's, the QML disk cache) go to the home too
    ::unsetenv("COMPUTERNAME");
    ::setenv("KW_TEST_ROOT", g_root.c_str(), 1);
    ::chdir((g_root / "work").c_str());
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    ::chdir(g_start_dir.c_str());
    if (std::getenv("KW_KEEP_TEST_DIRS")) return;
    std::error_code ec;
    std::filesystem::remove_all(g_root, ec);
    // A folder a test made immutable and did not clear (it ended in the middle) blocks the
    // removal, even for root: the attribute goes, then the folder.
    if (ec && ::geteuid() == 0) {
      if (const int left = clear_immutable_below(g_root); left > 0) {
        std::fprintf(stderr, "note: cleared the immutable attribute of %d entries below %s\n",
                     left, g_root.c_str());
      }
      std::filesystem::remove_all(g_root, ec);
    }
  }
};

}  // namespace

std::filesystem::path temp_root() {
  // Outside a running test there is no folder of its own: an empty path here would make every
  // path below it relative, and a test would write into whatever folder it was started from.
  if (g_root.empty()) {
    std::fprintf(stderr, "temp_root() asked for outside a running test\n");
    std::abort();
  }
  return g_root;
}
std::filesystem::path home_dir() { return temp_root() / "home"; }
std::filesystem::path work_dir() { return temp_root() / "work"; }
std::filesystem::path source_dir() { return KW_SOURCE_DIR; }

std::string unused_x_display() {
  // Servers listen on /tmp/.X11-unix/X<n>, as a file or in the abstract namespace, and hold
  // the lock file /tmp/.X<n>-lock.
  std::ifstream unix_sockets("/proc/net/unix");
  const std::string listed((std::istreambuf_iterator<char>(unix_sockets)), {});
  for (int n = 5931;; ++n) {
    const std::string name = "/tmp/.X11-unix/X" + std::to_string(n);
    const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
    if (!std::filesystem::exists(name) && !std::filesystem::exists(lock) &&
        listed.find(name + "\n") == std::string::npos) {
      return ":" + std::to_string(n);
    }
  }
}

}  // namespace kw::test

int main(int argc, char** argv) {
  bool death_test_child = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]).starts_with("--gtest_internal_run_death_test")) death_test_child = true;
  }
  ::testing::InitGoogleTest(&argc, argv);
  // Headless and deterministic: offscreen windows, software rendering, plain log lines.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::setenv("QT_QUICK_BACKEND", "software", 0);
  ::setenv("NO_COLOR", "1", 1);
  ::setenv("LANG", "C.UTF-8", 1);
  kw::test::g_start_dir = std::filesystem::current_path();
  // The child of a death test runs the test's set-up and body without the listener's events,
  // started afresh in the folder its parent was started from: it works in the folder of the
  // parent's running test (whose environment it inherits), which the parent removes.
  const char* parent_root = std::getenv("KW_TEST_ROOT");
  const bool in_parent_test = death_test_child && parent_root != nullptr;
  if (in_parent_test) {
    kw::test::g_root = parent_root;
    ::chdir((kw::test::g_root / "work").c_str());
  }
  // A private runtime folder for Qt, made once for the process. A death test's child ends
  // without coming back here: it makes its folder in that of the parent's test, which goes
  // with it.
  auto runtime = kw::test::make_temp(
      in_parent_test ? kw::test::g_root : std::filesystem::temp_directory_path(),
      "kwtest-runtime-");
  ::chmod(runtime.c_str(), 0700);
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  ::testing::UnitTest::GetInstance()->listeners().Append(new kw::test::FreshHome);
  kw::ui::pin_controls_style();
  QApplication app(argc, argv);
  int rc = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(runtime, ec);
  return rc;
}
