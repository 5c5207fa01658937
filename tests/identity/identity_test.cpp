// Creating, unlocking, locking and destroying a vault, on the real data folder of the test's
// fresh home.
#include "vault/identity.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>

#include "common/files.h"
#include "identity/identity_support.h"
#include "support/test_env.h"
#include "vault/activity_log.h"
#include "vault/memory_store.h"
#include "vault/profile.h"
#include "vault/session_key.h"

namespace kw::vault {
namespace {

namespace fs = std::filesystem;
using test::entries_of;

constexpr char kPass[] = "correct horse battery";

void put(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

std::vector<std::string> activity_details() {
  std::vector<std::string> out;
  auto log = load_activity();
  if (!log.ok()) return {"<" + log.error() + ">"};
  for (const auto& e : *log) out.push_back(std::string(action_name(e.action)) + " " + e.detail);
  return out;
}

class Identity : public test::IdentityFixture {};

TEST_F(Identity, CreationLeavesExactlyTheVaultsFilesAndHoldsTheKey) {
  ASSERT_TRUE(create_vault(kPass).ok());
  EXPECT_EQ(vault_state(), VaultState::Unlocked);

  EXPECT_EQ(entries_of(data()), (std::set<std::string>{"activity.enc", "memories", "profile.enc",
                                                       "vault.json", "vault_test.enc"}));
  EXPECT_TRUE(fs::is_directory(data() / "memories"));
  EXPECT_TRUE(entries_of(data() / "memories").empty());

  auto meta = read_vault_meta();
  ASSERT_TRUE(meta.ok()) << meta.error();
  EXPECT_EQ(meta->version, 1u);
  EXPECT_TRUE(std::regex_match(meta->salt, std::regex("[0-9a-f]{32}"))) << meta->salt;
  EXPECT_TRUE(std::regex_match(
      meta->vault_id,
      std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
  EXPECT_TRUE(std::regex_match(
      meta->created_at,
      std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?\+00:00)")))
      << meta->created_at;
  auto text = read_file(data() / "vault.json");
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text->rfind("{\n  \"version\": 1,\n  \"salt\": \"", 0), 0u) << *text;
  EXPECT_EQ(text->back(), '}');

  // The proof: the vault id sealed under the key the passphrase gives.
  auto env = read_envelope("vault_test.enc");
  ASSERT_TRUE(env.ok());
  EXPECT_EQ(env->salt, meta->salt);
  auto plain = decrypt_envelope(key_for(kPass), *env);
  ASSERT_TRUE(plain.ok()) << plain.error();
  EXPECT_EQ(std::string(plain->begin(), plain->end()), meta->vault_id);

  auto profile = load_profile();
  ASSERT_TRUE(profile.ok()) << profile.error();
  EXPECT_EQ(profile->unlock_count, 1u);
  EXPECT_FALSE(profile->last_unlocked.empty());
  EXPECT_EQ(activity_details(),
            std::vector<std::string>{"vault_created Vault created and auto-unlocked"});

  auto infos = records_at(log::Level::Info, kIdentityLogTarget);
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos[0].message, "Vault created: " + meta->vault_id);

  // The passphrase is nowhere: not in a file, not in the log.
  for (const auto& e : fs::recursive_directory_iterator(data())) {
    if (!e.is_regular_file()) continue;
    auto bytes = read_file(e.path());
    ASSERT_TRUE(bytes.ok());
    EXPECT_EQ(bytes->find("horse"), std::string::npos) << e.path();
  }
  for (const auto& r : records_) {
    EXPECT_EQ(r.message.find("horse"), std::string::npos);
    for (const auto& f : r.fields) EXPECT_EQ(f.value.find("horse"), std::string::npos);
  }
}

TEST_F(Identity, CreatingASecondVaultIsRefusedAndChangesNothing) {
  ASSERT_TRUE(create_vault(kPass).ok());
  auto before = read_file(data() / "vault.json");
  auto proof_before = read_file(data() / "vault_test.enc");
  lock_vault();

  Status again = create_vault("another passphrase");
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error(), "Vault already exists on this device");
  EXPECT_FALSE(is_unlocked());
  EXPECT_EQ(*read_file(data() / "vault.json"), *before);
  EXPECT_EQ(*read_file(data() / "vault_test.enc"), *proof_before);
}

TEST_F(Identity, WrongPassphrasesFailAtTheTagAndTheRightOneUnlocks) {
  ASSERT_TRUE(create_vault(kPass).ok());
  lock_vault();
  for (const char* wrong : {"correct horse batter", "CORRECT HORSE BATTERY", "x"}) {
    Status s = unlock_vault(wrong);
    ASSERT_FALSE(s.ok()) << wrong;
    EXPECT_EQ(s.error().rfind("Decryption error: ", 0), 0u) << s.error();
    EXPECT_FALSE(is_unlocked());
  }
  ASSERT_TRUE(unlock_vault(kPass).ok());
  EXPECT_EQ(vault_state(), VaultState::Unlocked);
}

TEST_F(Identity, LockRecordsItsEntryWhileTheKeyIsHeldThenWipesTheKey) {
  ASSERT_TRUE(create_vault(kPass).ok());
  lock_vault();
  EXPECT_EQ(vault_state(), VaultState::Locked);
  const std::uint8_t* held = held_key_bytes_for_test();
  EXPECT_TRUE(std::all_of(held, held + VaultKey::kSize, [](std::uint8_t b) { return b == 0; }));
  auto infos = records_at(log::Level::Info, kIdentityLogTarget);
  ASSERT_FALSE(infos.empty());
  EXPECT_EQ(infos.back().message, "Vault locked");

  ASSERT_TRUE(unlock_vault(kPass).ok());
  EXPECT_EQ(activity_details(),
            (std::vector<std::string>{"vault_created Vault created and auto-unlocked",
                                      "vault_locked Vault locked",
                                      "vault_unlocked Vault unlocked"}));
  auto profile = load_profile();
  ASSERT_TRUE(profile.ok());
  EXPECT_EQ(profile->unlock_count, 2u);
}

TEST_F(Identity, ADeviceNameThatIsNotUtf8StillLetsEveryUnlockCount) {
  ::setenv("COMPUTERNAME", "desk\xFF\xFE", 1);
  ASSERT_TRUE(create_vault(kPass).ok());
  lock_vault();
  ASSERT_TRUE(unlock_vault(kPass).ok());
  auto profile = load_profile();
  ASSERT_TRUE(profile.ok()) << profile.error();
  EXPECT_EQ(profile->device_label, "Unknown device");
  EXPECT_EQ(profile->unlock_count, 2u);
}

// A vault whose files were changed after creation: what each unlock reports.
TEST_F(Identity, UnlockReportsWhatIsWrongWithTheVaultsFiles) {
  struct Case {
    const char* name;
    std::function<void(const std::string& vault_id)> damage;
    std::string expected;  // the whole text, or its start when it ends in ": "
  };
  auto reseal = [](const std::string& plaintext) {
    auto meta = read_vault_meta();
    auto salt = hex_decode(meta->salt);
    auto env = encrypt_envelope(key_for(kPass), plaintext, *salt);
    ASSERT_TRUE(env.ok());
    ASSERT_TRUE(write_envelope("vault_test.enc", *env).ok());
  };
  const std::vector<Case> cases = {
      {"proof of another vault",
       [&](const std::string&) { reseal("0f0e0d0c-0b0a-4908-8706-050403020100"); },
       "Wrong passphrase"},
      {"proof not UTF-8", [&](const std::string&) { reseal(std::string("\xFF\xFE", 2)); },
       "Decryption produced invalid UTF-8"},
      {"odd salt",
       [](const std::string& id) {
         put(data() / "vault.json", "{\"version\":1,\"salt\":\"abc\",\"created_at\":\"\","
                                    "\"vault_id\":\"" + id + "\"}");
       },
       "Odd hex length"},
      {"no proof", [](const std::string&) { fs::remove(data() / "vault_test.enc"); },
       "Cannot read vault_test.enc: "},
      {"record without id",
       [](const std::string&) {
         put(data() / "vault.json", "{\"version\":1,\"salt\":\"00\",\"created_at\":\"\"}");
       },
       "Invalid vault.json: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(data());
    reset_session_key_for_test();
    ASSERT_TRUE(create_vault(kPass).ok());
    const std::string id = read_vault_meta()->vault_id;
    lock_vault();
    c.damage(id);
    Status s = unlock_vault(kPass);
    ASSERT_FALSE(s.ok());
    if (c.expected.ends_with(": ")) {
      EXPECT_EQ(s.error().rfind(c.expected, 0), 0u) << s.error();
    } else {
      EXPECT_EQ(s.error(), c.expected);
    }
    EXPECT_FALSE(is_unlocked());
  }
}

TEST_F(Identity, APoisonedSessionKeyLeavesACompleteVaultThatUnlocksLater) {
  poison_session_key_for_test();
  Status s = create_vault(kPass);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error(), "Lock poisoned");
  EXPECT_TRUE(vault_exists());
  EXPECT_TRUE(fs::is_directory(data() / "memories"));
  EXPECT_FALSE(fs::exists(data() / "activity.enc"));

  reset_session_key_for_test();
  ASSERT_TRUE(unlock_vault(kPass).ok());
  EXPECT_EQ(load_profile()->unlock_count, 1u);
}

TEST_F(Identity, DestroyRemovesTheWholeDataFolderAndLocks) {
  ASSERT_TRUE(create_vault(kPass).ok());
  put(data() / "diagnostics" / "session_state.json", "{}");
  put(data() / "runtime_settings.json", "{}");
  put(data() / "feedback.json", "[]");
  put(data() / "keepwell_export_20240501_093000.json", "[]");
  put(data() / "Lodestar" / "inbox" / "a.json", "{}");
  Memory m;
  m.id = "m1";
  m.content = json::object();
  ASSERT_TRUE(save_memory(m).ok());

  ASSERT_TRUE(destroy_all().ok());
  EXPECT_FALSE(fs::exists(data()));
  EXPECT_FALSE(is_unlocked());
  EXPECT_EQ(vault_state(), VaultState::NeedsVault);

  // Nothing to remove: still a success, and still locks.
  std::uint8_t raw[VaultKey::kSize] = {1};
  ASSERT_TRUE(store_session_key(VaultKey(raw)).ok());
  ASSERT_TRUE(destroy_all().ok());
  EXPECT_FALSE(is_unlocked());
}

TEST_F(Identity, ADestroyThatFailsMidwayKeepsTheKey) {
  ASSERT_TRUE(create_vault(kPass).ok());
  put(data() / "diagnostics" / "session_state.json", "{}");
  test::Unremovable guard(data() / "diagnostics");
  if (!guard.active()) GTEST_SKIP() << "cannot make a folder unremovable here";

  Status s = destroy_all();
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().rfind("Destroy failed: ", 0), 0u) << s.error();
  EXPECT_TRUE(is_unlocked());
  EXPECT_TRUE(fs::exists(data() / "diagnostics" / "session_state.json"));
}

TEST_F(Identity, DestroyInTheResourceFolderKeepsTheShippedFiles) {
  // Neither USERPROFILE nor HOME: the data folder is the resource folder "data".
  ::unsetenv("USERPROFILE");
  ::unsetenv("HOME");
  ASSERT_EQ(data(), fs::path("data"));
  const fs::path res = test::work_dir() / "data";
  put(res / "keepwell_i18n.json", "{}");
  put(res / "normalization" / "silverleaf.json", "{}");
  put(res / "tour_sample.json", "{}");

  ASSERT_TRUE(create_vault(kPass).ok());
  put(res / "diagnostics" / "latest_startup.json", "{}");
  put(res / "feedback.json", "[]");
  put(res / "keepwell_export_20240501_093000.json", "[]");

  ASSERT_TRUE(destroy_all().ok());
  EXPECT_EQ(entries_of(res),
            (std::set<std::string>{"keepwell_i18n.json", "normalization", "tour_sample.json"}));
  EXPECT_TRUE(fs::exists(res / "normalization" / "silverleaf.json"));
  EXPECT_EQ(vault_state(), VaultState::NeedsVault);
}

TEST_F(Identity, DestroyKeepsAResourceFolderInsideTheDataFolder) {
  ASSERT_TRUE(create_vault(kPass).ok());
  put(data() / "data" / "keepwell_i18n.json", "{}");
  ASSERT_EQ(::chdir(data().c_str()), 0);  // the program was started in its data folder

  ASSERT_TRUE(destroy_all().ok());
  EXPECT_EQ(entries_of(data()), std::set<std::string>{"data"});
  EXPECT_TRUE(fs::exists(data() / "data" / "keepwell_i18n.json"));
  EXPECT_EQ(vault_state(), VaultState::NeedsVault);
}

TEST_F(Identity, DestroyThroughALinkedDataFolderEmptiesTheFolderItNames) {
  const fs::path target = test::temp_root() / "elsewhere";
  const fs::path outside = test::temp_root() / "outside";
  fs::create_directories(target);
  put(outside / "keep.txt", "keep");
  fs::create_directory_symlink(target, data());

  ASSERT_TRUE(create_vault(kPass).ok());
  ASSERT_TRUE(fs::exists(target / "vault.json"));
  fs::create_directory_symlink(outside, data() / "memories" / "link");

  ASSERT_TRUE(destroy_all().ok());
  EXPECT_TRUE(entries_of(target).empty());
  EXPECT_FALSE(vault_exists());
  EXPECT_FALSE(is_unlocked());
  // Links inside the data folder go as links; what they point at stays.
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));
}

}  // namespace
}  // namespace kw::vault
