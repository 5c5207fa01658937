/*
 * Tests the sealed owner profile store through StoreFixture: seal writes a sealed profile file,
 * and plaintext reads it back. Against that file they check load_profile, load_profile_or_default
 * and touch_profile_unlock. The cases cover the default saved when no profile exists, the unlock
 * counter, and the lenient array form on read. They also cover moving a damaged file aside under a
 * profile.enc.damaged- name with one warning, refusing to replace a file that cannot be moved, and
 * refusing all access while the vault is locked.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/files.h"
#include "vault/profile.h"
#include "support/write_protect.h"
#include "vault/stores_fixture.h"

namespace kw::vault {
namespace {

namespace fs = std::filesystem;
using test::StoreFixture;

class ProfileTest : public StoreFixture {};

TEST_F(ProfileTest, DefaultIsSavedWhenNoProfileExistsAndTouchCountsUnlocks) {
  ::setenv("COMPUTERNAME", "", 1);
  auto p = load_profile_or_default();
  ASSERT_TRUE(p.ok()) << p.error();
  // The exact string match pins both the default values, including unlock_count 0, and the order
  // in which the fields are written.
  EXPECT_EQ(plaintext(kProfileFile),
            R"({"display_name":"Vault Owner","device_label":"","theme":"dark","last_unlocked":"","unlock_count":0})");

  ::setenv("COMPUTERNAME", "Study desk", 1);
  // default_profile reads COMPUTERNAME when called, so the new value shows up without any file
  // being rewritten.
  EXPECT_EQ(default_profile().device_label, "Study desk");

  // The unknown field extra is accepted on read; the check after the touch shows it is dropped
  // when the profile is written back.
  seal(kProfileFile,
       R"({"display_name":"Ana","device_label":"d","theme":"light","last_unlocked":"x","unlock_count":41,"extra":true})");
  ASSERT_TRUE(touch_profile_unlock().ok());
  auto touched = load_profile();
  ASSERT_TRUE(touched.ok()) << touched.error();
  EXPECT_EQ(touched->display_name, "Ana");
  EXPECT_EQ(touched->theme, "light");
  // The touch adds one to the stored count and replaces last_unlocked, while display_name and
  // theme keep their values.
  EXPECT_EQ(touched->unlock_count, 42u);
  EXPECT_NE(touched->last_unlocked, "x");
  EXPECT_EQ(plaintext(kProfileFile).find("extra"), std::string::npos);

  // The array form and the largest count read.
  seal(kProfileFile, R"(["Ana","d","dark","",18446744073709551615])");
  // The array is read by position; the count is the largest uint64 value, so it must be parsed
  // exactly, without overflow.
  auto big = load_profile();
  ASSERT_TRUE(big.ok()) << big.error();
  EXPECT_EQ(big->unlock_count, 18446744073709551615ull);
}

// The damaged profile files of the data folder besides the live one.
std::vector<fs::path> set_aside_profiles(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    // rfind at position 0 is a prefix test, so only names starting with profile.enc.damaged- are
    // counted.
    if (e.path().filename().string().rfind("profile.enc.damaged-", 0) == 0) out.push_back(e.path());
  }
  return out;
}

// Each case breaks load_profile in a different way: a missing field, a fractional or negative
// count, a repeated key, and invalid UTF-8.
TEST_F(ProfileTest, ADamagedProfileIsSetAsideAndAFreshOneCountsAgain) {
  struct Case {
    std::string text;
    std::string error;  // start of load_profile's error
  };
  const std::string rest = R"("display_name":"Ana","device_label":"d","last_unlocked":"")";
  const std::vector<Case> cases = {
      {"{" + rest + ",\"unlock_count\":3}", "Profile deserialize error: missing field `theme`"},
      {"{" + rest + ",\"theme\":\"dark\",\"unlock_count\":1.5}", "Profile deserialize error: "},
      {"{" + rest + ",\"theme\":\"dark\",\"unlock_count\":-1}", "Profile deserialize error: "},
      {"{" + rest + ",\"theme\":\"dark\",\"theme\":\"x\",\"unlock_count\":1}", "Profile deserialize error: "},
      {"\xFF", "Invalid UTF-8 in profile"},
  };
  std::set<std::string> kept;  // every damaged file's bytes, each set aside once
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    seal(kProfileFile, c.text);
    // The sealed bytes are captured before the fallback runs, so they can later be matched against
    // the set-aside copy.
    const std::string on_disk = file_bytes(data() / kProfileFile);
    auto loaded = load_profile();
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error().rfind(c.error, 0), 0u) << loaded.error();

    // Clearing the records first leaves only the warning produced by this fallback.
    records_.clear();
    auto fresh = load_profile_or_default();
    ASSERT_TRUE(fresh.ok()) << fresh.error();
    EXPECT_EQ(fresh->display_name, "Vault Owner");
    EXPECT_EQ(fresh->unlock_count, 0u);
    // kept grows by one each case, so equality with aside shows every earlier damaged file
    // survives under its own name and none is overwritten.
    kept.insert(on_disk);
    std::set<std::string> aside;
    for (const auto& p : set_aside_profiles(data())) aside.insert(file_bytes(p));
    EXPECT_EQ(aside, kept) << "each damaged profile kept, none overwritten";

    auto warnings = records_at(log::Level::Warn);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].target, kProfileLogTarget);
    EXPECT_EQ(warnings[0].message.rfind("Damaged profile.enc moved aside to " + data().string() +
                                            "/profile.enc.damaged-",
                                        0),
              0u)
        << warnings[0].message;
    // The warning carries the exact error that load_profile returned for the same file.
    EXPECT_NE(warnings[0].message.find(loaded.error()), std::string::npos);

    // The store works again: every touch counts.
    ASSERT_TRUE(touch_profile_unlock().ok());
    // Starting from the fresh count of 0, two touches must give 2.
    ASSERT_TRUE(touch_profile_unlock().ok());
    EXPECT_EQ(load_profile()->unlock_count, 2u);
  }
  // Every set-aside copy is readable and writable by its owner only.
  for (const auto& p : set_aside_profiles(data())) {
    EXPECT_EQ(fs::status(p).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
  }

  // Garbage that is no envelope, and a folder in the file's place, go aside too.
  ASSERT_TRUE(write_file_atomic(data() / kProfileFile, "garbage").ok());
  ASSERT_TRUE(touch_profile_unlock().ok());
  EXPECT_EQ(load_profile()->unlock_count, 1u);
  fs::remove(data() / kProfileFile);
  // A directory in the file's place is moved aside too; the five cases plus these two give
  // cases.size() + 2.
  fs::create_directories(data() / kProfileFile / "inner");
  ASSERT_TRUE(touch_profile_unlock().ok());
  EXPECT_EQ(load_profile()->unlock_count, 1u);
  EXPECT_EQ(set_aside_profiles(data()).size(), cases.size() + 2);
}

TEST_F(ProfileTest, ADamagedProfileThatCannotBeMovedAsideStaysWhereItIs) {
  seal(kProfileFile, "not a profile");
  const std::string on_disk = file_bytes(data() / kProfileFile);
  Result<OwnerProfile> fallback = err("not loaded");
  {
    test::Unremovable guard(data());
    // The test is skipped when the guard cannot take effect; why_not gives the reason.
    if (!guard.active()) GTEST_SKIP() << guard.why_not();
    fallback = load_profile_or_default();
  }
  // When the move is blocked, the parse error is returned instead of a default, the original bytes
  // stay, and nothing is logged as a warning.
  ASSERT_FALSE(fallback.ok()) << "replaced although it could not be moved aside";
  EXPECT_EQ(fallback.error().rfind("Profile deserialize error: ", 0), 0u) << fallback.error();
  EXPECT_TRUE(set_aside_profiles(data()).empty());
  EXPECT_EQ(file_bytes(data() / kProfileFile), on_disk);
  EXPECT_TRUE(records_at(log::Level::Warn).empty());
}

// After lock() every entry point reports Vault is locked, and not even a default profile file is
// created.
TEST_F(ProfileTest, LockedVaultReadsAndWritesNothing) {
  lock();
  auto loaded = load_profile();
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error(), "Vault is locked");
  auto fallback = load_profile_or_default();
  ASSERT_FALSE(fallback.ok());
  EXPECT_EQ(fallback.error(), "Vault is locked");
  Status touched = touch_profile_unlock();
  ASSERT_FALSE(touched.ok());
  EXPECT_EQ(touched.error(), "Vault is locked");
  EXPECT_FALSE(fs::exists(data() / kProfileFile));
}

}  // namespace
}  // namespace kw::vault
