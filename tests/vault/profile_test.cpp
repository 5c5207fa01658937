#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "common/files.h"
#include "vault/profile.h"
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
  EXPECT_EQ(plaintext(kProfileFile),
            R"({"display_name":"Vault Owner","device_label":"","theme":"dark","last_unlocked":"","unlock_count":0})");

  ::setenv("COMPUTERNAME", "Study desk", 1);
  EXPECT_EQ(default_profile().device_label, "Study desk");

  seal(kProfileFile,
       R"({"display_name":"Ana","device_label":"d","theme":"light","last_unlocked":"x","unlock_count":41,"extra":true})");
  ASSERT_TRUE(touch_profile_unlock().ok());
  auto touched = load_profile();
  ASSERT_TRUE(touched.ok()) << touched.error();
  EXPECT_EQ(touched->display_name, "Ana");
  EXPECT_EQ(touched->theme, "light");
  EXPECT_EQ(touched->unlock_count, 42u);
  EXPECT_NE(touched->last_unlocked, "x");
  EXPECT_EQ(plaintext(kProfileFile).find("extra"), std::string::npos);

  // The array form and the largest count read.
  seal(kProfileFile, R"(["Ana","d","dark","",18446744073709551615])");
  auto big = load_profile();
  ASSERT_TRUE(big.ok()) << big.error();
  EXPECT_EQ(big->unlock_count, 18446744073709551615ull);
}

TEST_F(ProfileTest, ADamagedProfileIsReportedAndKeptNotReplaced) {
  struct Case {
    std::string text;
    std::string error;  // start of load_profile's error
  };
  const std::string rest = R"("display_name":"Ana","device_label":"d","last_unlocked":"")";
  for (const Case& c : std::vector<Case>{
           {"{" + rest + ",\"unlock_count\":3}", "Profile deserialize error: missing field `theme`"},
           {"{" + rest + ",\"theme\":\"dark\",\"unlock_count\":1.5}", "Profile deserialize error: "},
           {"{" + rest + ",\"theme\":\"dark\",\"unlock_count\":-1}", "Profile deserialize error: "},
           {"{" + rest + ",\"theme\":\"dark\",\"theme\":\"x\",\"unlock_count\":1}", "Profile deserialize error: "},
           {"\xFF", "Invalid UTF-8 in profile"},
       }) {
    SCOPED_TRACE(c.text);
    seal(kProfileFile, c.text);
    const std::string on_disk = file_bytes(data() / kProfileFile);
    auto loaded = load_profile();
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error().rfind(c.error, 0), 0u) << loaded.error();

    auto fallback = load_profile_or_default();
    ASSERT_FALSE(fallback.ok());
    EXPECT_EQ(fallback.error(), loaded.error());
    EXPECT_FALSE(touch_profile_unlock().ok());
    EXPECT_EQ(file_bytes(data() / kProfileFile), on_disk) << "the owner's profile stays on disk";
  }

  // Garbage that is no envelope, and a folder in the file's place, are kept too.
  ASSERT_TRUE(write_file_atomic(data() / kProfileFile, "garbage").ok());
  auto garbage = load_profile_or_default();
  ASSERT_FALSE(garbage.ok());
  EXPECT_EQ(garbage.error().rfind("Invalid envelope profile.enc: ", 0), 0u) << garbage.error();
  EXPECT_EQ(file_bytes(data() / kProfileFile), "garbage");
  fs::remove(data() / kProfileFile);
  fs::create_directories(data() / kProfileFile / "inner");
  EXPECT_FALSE(load_profile_or_default().ok());
  EXPECT_TRUE(fs::is_directory(data() / kProfileFile / "inner"));
}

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
