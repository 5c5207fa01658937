/*
 * Tests the platform path and device-name helpers by setting environment variables, then reading
 * back what `data_dir`, `local_app_data` and `device_name` return. It also checks file id
 * validation and that the current process appears in the system process table. All tests share one
 * process environment, so each table case sets or unsets every variable its expected result
 * depends on.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>

#include "common/file_id.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "support/test_env.h"

namespace kw::platform {
namespace {

// Passing nullopt unsets the variable, so a case can tell an absent variable from an empty one;
// overwrite flag 1 replaces any earlier value.
void set_or_unset(const char* name, const std::optional<std::string>& v) {
  if (v) ::setenv(name, v->c_str(), 1);
  else ::unsetenv(name);
}

TEST(DataDir, FollowsUserProfileThenHomeThenData) {
  struct Case {
    std::optional<std::string> userprofile, home;
    std::string expected;
  } cases[] = {
      {"/u", "/h", "/u/.keepwell"},
      {"", "/h", ".keepwell"},
      {std::nullopt, "/h", "/h/.keepwell"},
      {std::nullopt, std::nullopt, "data"},
      {"\xFF", "/h", "/h/.keepwell"},  // not UTF-8 counts as unset
  };
  // An empty USERPROFILE still wins over HOME and yields the relative ".keepwell". Only an unset
  // or non-UTF-8 value falls through to HOME, and with neither set the result is "data".
  for (const auto& c : cases) {
    set_or_unset("USERPROFILE", c.userprofile);
    set_or_unset("HOME", c.home);
    EXPECT_EQ(data_dir().string(), c.expected);
  }
}

TEST(LocalAppData, FollowsLocalAppDataThenXdgThenHome) {
  struct Case {
    std::optional<std::string> lad, xdg, home;
    std::string expected;
  } cases[] = {
      {"/l", "/x", "/h", "/l"},
      {std::nullopt, "/x", "/h", "/x"},
      {"", "/x", "/h", "/x"},
      {std::nullopt, std::nullopt, "/h", "/h/.local/share"},
      {std::nullopt, std::nullopt, std::nullopt, ""},
  };
  // Here an empty LOCALAPPDATA falls through to XDG_DATA_HOME, unlike USERPROFILE above; with all
  // three unset the result is an empty path.
  for (const auto& c : cases) {
    set_or_unset("LOCALAPPDATA", c.lad);
    set_or_unset("XDG_DATA_HOME", c.xdg);
    set_or_unset("HOME", c.home);
    EXPECT_EQ(local_app_data().string(), c.expected);
  }
}

TEST(DeviceName, PrefersComputerNameEvenWhenEmpty) {
  ::setenv("COMPUTERNAME", "desk-7", 1);
  EXPECT_EQ(device_name(), "desk-7");
  ::setenv("COMPUTERNAME", "", 1);
  EXPECT_EQ(device_name(), "");
  ::unsetenv("COMPUTERNAME");
  EXPECT_FALSE(device_name().empty());
}

// The name is stored in the owner profile's JSON, which holds UTF-8 text only.
TEST(DeviceName, TextThatIsNotUtf8IsAnUnknownDevice) {
  using Opt = std::optional<std::string>;
  struct Case {
    Opt computername, host;
    std::string expected;
  } cases[] = {
      {"desk-7", "box", "desk-7"},
      {"", "box", ""},
      {"Büro", "box", "Büro"},
      {"desk\xFF", "box", "Unknown device"},  // not the host name in its place
      {"\xC3", std::nullopt, "Unknown device"},
      {std::nullopt, "box", "box"},
      {std::nullopt, "b\xE9" "cancour", "Unknown device"},
      {std::nullopt, "", "Unknown device"},
      {std::nullopt, std::nullopt, "Unknown device"},
  };
  // `device_name_from` takes both values as arguments, so these cases touch no environment. A set
  // but non-UTF-8 COMPUTERNAME gives "Unknown device" rather than falling back to the host.
  for (const Case& c : cases) {
    EXPECT_EQ(device_name_from(c.computername, c.host), c.expected)
        << c.computername.value_or("<unset>") << " / " << c.host.value_or("<unknown>");
  }
  ::setenv("COMPUTERNAME", "\xFF\xFE", 1);
  EXPECT_EQ(device_name(), "Unknown device");
}

TEST(FileIds, RefuseAnythingThatIsNotOnePlainName) {
  // Dot-only names, either separator, a drive-style colon and control characters are refused;
  // leading or inner dots in a longer name pass.
  for (const char* bad : {"", ".", "..", "...", "a/b", "a\\b", "c:x", "a\nb", "a\x7f"}) {
    EXPECT_FALSE(is_safe_file_id(bad)) << bad;
  }
  // The explicit length 3 keeps the embedded NUL that a C string would end at.
  EXPECT_FALSE(is_safe_file_id(std::string_view("a\0b", 3)));
  for (const char* good : {"mem_1_2", ".hidden", "a..b", "é", "x.json"}) {
    EXPECT_TRUE(is_safe_file_id(good)) << good;
  }
}

TEST(Process, FindsItselfInTheProcessTable) {
  auto exe = executable_path();
  ASSERT_TRUE(exe.ok());
  bool found = false;
  for (const auto& p : system_process_table().list()) {
    if (p.pid == current_pid()) {
      found = true;
      // Only the bare file name is compared, since the expected value comes from `filename()`.
      EXPECT_EQ(p.exe_name, exe->filename().string());
    }
  }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace kw::platform
