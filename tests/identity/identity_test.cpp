// Creating, unlocking, locking and destroying a vault, on the real data folder of the test's
// fresh home.
#include "vault/identity.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "common/fault_point.h"
#include "common/files.h"
#include "common/strict_json.h"
#include "common/text.h"
#include "identity/identity_support.h"
#include "support/sealed_files.h"
#include "support/test_env.h"
#include "support/write_protect.h"
#include "vault/activity_log.h"
#include "vault/data_files.h"
#include "vault/memory_store.h"
#include "vault/profile.h"
#include "vault/session_key.h"

namespace kw::vault {
namespace {

namespace fs = std::filesystem;
using test::entries_of;
using test::put;
using test::tree_of;

constexpr char kPass[] = "correct horse battery";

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

// A file of the owner's named like a memory file.
constexpr char kOwnersNotes[] = "my notes, encoded my own way\n";

// What a memory file of another vault holds: an envelope sealed under a key of its own.
std::string sealed_elsewhere() {
  const std::uint8_t raw[VaultKey::kSize] = {7, 7, 7};
  auto env = encrypt_envelope(VaultKey(raw), "{}", Bytes(16, 1));
  EXPECT_TRUE(env.ok());
  return env.ok() ? envelope_to_json(*env) : "";
}

// The destroy folders of the data folder.
std::vector<std::string> destroy_folders() {
  std::vector<std::string> marks;
  for (const auto& name : entries_of(data_folder())) {
    if (name.starts_with(".destroying-")) marks.push_back(name);
  }
  return marks;
}

Memory sample_memory(const std::string& id, const std::string& title) {
  Memory m;
  m.id = id;
  m.title = title;
  m.content = json{{"description", "words"}};
  m.source = "manual";
  return m;
}

// A vault whose vault.json is gone still lives in its other files: creating a new vault there
// would overwrite its proof and strand its memories, so it is refused and nothing is written.
TEST_F(Identity, CreationIsRefusedWhileAnotherVaultsFilesAreThere) {
  ASSERT_TRUE(create_vault(kPass).ok());
  ASSERT_TRUE(save_memory(sample_memory("m1", "First")).ok());
  ASSERT_TRUE(save_memory(sample_memory("m2", "Second")).ok());
  lock_vault();
  const std::string meta = *read_file(data() / "vault.json");
  fs::remove(data() / "vault.json");
  ASSERT_EQ(vault_state(), VaultState::NeedsVault);

  struct Case {
    const char* name;
    std::function<void()> change;  // applied to the data folder before the attempt
    std::set<std::string> listed;  // what stands in the way
  };
  const std::vector<Case> cases = {
      {"proof and memories", [] {}, {"vault_test.enc", "memories/m1.enc", "memories/m2.enc"}},
      {"memories without the proof",
       [] { fs::rename(data() / "vault_test.enc", test::temp_root() / "proof"); },
       {"memories/m1.enc", "memories/m2.enc"}},
      {"the proof alone",
       [] {
         fs::rename(test::temp_root() / "proof", data() / "vault_test.enc");
         fs::rename(data() / "memories", test::temp_root() / "memories");
       },
       {"vault_test.enc"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    const auto before = tree_of(data());
    records_.clear();
    Status s = create_vault("a new passphrase");
    ASSERT_FALSE(s.ok());
    // The refusal names the folder and the files, and says what to do.
    const std::vector<std::string> found = other_vault_files();
    EXPECT_EQ(std::set<std::string>(found.begin(), found.end()), c.listed);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(s.error(), "Another vault's files are still in the data folder " +
                             bounded_tail(data().string(), kShownPathChars) + ": " + found[0] +
                             " (" + std::to_string(found.size()) +
                             " in all); move them out of that folder first");
    EXPECT_EQ(tree_of(data()), before) << "nothing written, nothing replaced";
    EXPECT_FALSE(is_unlocked());
    auto warns = records_at(log::Level::Warn, kIdentityLogTarget);
    ASSERT_EQ(warns.size(), 1u);
    EXPECT_EQ(warns[0].message, "Vault creation refused: " + s.error());
  }

  // Once vault.json is back the old vault opens with its memories.
  fs::rename(test::temp_root() / "memories", data() / "memories");
  put(data() / "vault.json", meta);
  ASSERT_TRUE(unlock_vault(kPass).ok());
  EXPECT_EQ(load_memory("m2")->title, "Second");
  EXPECT_EQ(load_profile()->unlock_count, 2u);
}

TEST_F(Identity, FilesOfNoOtherVaultDoNotStopCreation) {
  put(data() / "runtime_settings.json", "{\"language\":\"de\"}");
  put(data() / "memories" / "notes.txt", "not a memory");
  // Named like a memory file, but no sealed envelope: the owner's.
  put(data() / "memories" / "notes.enc", "my notes, encoded my own way");
  put(data() / "memories" / "list.enc", "{\"salt\": \"00\", \"nonce\": 1}");
  put(data() / "memories" / temp_file_name("m.enc", "0123456789abcdef"), "stale");
  put(data() / "profile.enc", "an old profile");
  EXPECT_TRUE(other_vault_files().empty());
  ASSERT_TRUE(create_vault(kPass).ok());
  // The old profile is not the new vault's: it is set aside, not overwritten.
  EXPECT_EQ(load_profile()->unlock_count, 1u);
  bool kept = false;
  for (const auto& e : fs::directory_iterator(data())) {
    kept |= e.path().filename().string().starts_with("profile.enc.damaged-") &&
            *read_file(e.path()) == "an old profile";
  }
  EXPECT_TRUE(kept);
}

// Files damaged while the vault was closed: both are kept aside and both stores work again.
TEST_F(Identity, DamagedProfileAndLogAreSetAsideAndTheUnlockCountRisesAgain) {
  ASSERT_TRUE(create_vault(kPass).ok());
  lock_vault();
  put(data() / "profile.enc", "damaged profile");
  put(data() / "activity.enc", "damaged log");

  ASSERT_TRUE(unlock_vault(kPass).ok());
  EXPECT_EQ(load_profile()->unlock_count, 1u);
  EXPECT_EQ(activity_details(), std::vector<std::string>{"vault_unlocked Vault unlocked"});
  lock_vault();
  ASSERT_TRUE(unlock_vault(kPass).ok());
  EXPECT_EQ(load_profile()->unlock_count, 2u);

  std::map<std::string, std::string> aside;
  for (const auto& [name, bytes] : tree_of(data())) {
    const auto at = name.find(".damaged-");
    if (at != std::string::npos) aside[name.substr(0, at)] = bytes;
  }
  EXPECT_EQ(aside, (std::map<std::string, std::string>{{"activity.enc", "damaged log"},
                                                       {"profile.enc", "damaged profile"}}));
  std::set<std::string> targets;
  for (const auto& r : records_) {
    if (r.level == log::Level::Warn) targets.insert(r.target);
  }
  EXPECT_EQ(targets, (std::set<std::string>{kProfileLogTarget, kActivityLogTarget}));
}

// A save killed at each of its writes (the memory's file, then the log's), just before the
// finished temporary file takes the target's place: that file is gone once the vault is
// unlocked, and the memory reads as one whole version.
TEST_F(Identity, UnlockRemovesWhatKilledWritesLeftBehind) {
  ASSERT_TRUE(create_vault(kPass).ok());
  Memory big = sample_memory("big", "v0");
  big.content = json{{"description", std::string(64 << 10, 'x')}};
  ASSERT_TRUE(save_memory(big).ok());

  auto temp_files = [] {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(data())) {
      if (is_temp_file_name(e.path().filename().string())) {
        out.push_back(fs::relative(e.path(), data()).string());
      }
    }
    return out;
  };
  const struct {
    int write;              // which write of the save is cut short, 1 for the first
    std::string left_from;  // what the temporary file left behind was to become
  } cases[] = {{1, "memories/big.enc"}, {2, "activity.enc"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.left_from);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      static int writes_left = 0;
      writes_left = c.write;
      fault_point_hook = [](const char* where) {
        if (std::strcmp(where, "temporary file written") == 0 && --writes_left == 0) {
          ::raise(SIGKILL);
        }
      };
      big.title = "v" + std::to_string(c.write);
      (void)save_memory(big);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save was not cut short";
    const auto left = temp_files();
    ASSERT_EQ(left.size(), 1u);
    const fs::path expected = fs::path(c.left_from).parent_path() /
                              temp_file_name(fs::path(c.left_from).filename().string(), "");
    EXPECT_EQ(left[0].rfind(expected.string(), 0), 0u) << left[0];

    lock_vault();
    ASSERT_TRUE(unlock_vault(kPass).ok());
    EXPECT_EQ(temp_files(), std::vector<std::string>{});
    auto back = load_memory("big");
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->content, big.content);
    EXPECT_TRUE(load_activity().ok());
  }
}

// What an interrupted creation leaves (no vault.json, the key never held) goes at the next
// start or creation; beside any data of a vault the guard stands and nothing is removed.
TEST_F(Identity, WhatAnInterruptedCreationLeftGoesUnlessAVaultsDataIsBesideIt) {
  const std::string tmp_record = temp_file_name("vault.json", "0123456789abcdef");
  const std::string tmp_proof = temp_file_name("vault_test.enc", "0123456789abcdef");
  struct Case {
    const char* name;
    std::vector<std::string> files;  // relative to the data folder; a trailing "/" is a folder
    bool removed;
    std::vector<std::string> owners = {};  // of `files`, the owner's: they stay where the rest goes
  };
  // "memories/m1.enc" is a sealed memory file; every other file holds a few plain words.
  const std::string sealed = sealed_elsewhere();
  const std::vector<Case> cases = {
      {"the proof", {"vault_test.enc"}, true},
      {"the proof and an empty memories folder", {"vault_test.enc", "memories/"}, true},
      {"and the record's temporary file", {"vault_test.enc", "memories/", tmp_record}, true},
      {"the proof's temporary file", {tmp_proof}, true},
      {"a memory file beside", {"vault_test.enc", "memories/m1.enc"}, false},
      {"what a memory's write left beside",
       {"vault_test.enc", "memories/" + temp_file_name("m1.enc", "0123456789abcdef")}, false},
      {"something else in the memories folder",
       {"vault_test.enc", "memories/notes.txt"}, true, {"memories/notes.txt"}},
      {"a file of the owner's named like a memory file",
       {"vault_test.enc", "memories/notes.enc"}, true, {"memories/notes.enc"}},
      {"a profile beside", {"vault_test.enc", "memories/", "profile.enc"}, false},
      {"the log beside", {"vault_test.enc", "activity.enc"}, false},
      {"sharing rules beside", {"vault_test.enc", "sharing.enc"}, false},
      {"a damaged profile set aside", {"vault_test.enc", "profile.enc.damaged-20240501T093000Z"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(data());
    // The owner's and the program's other files never count either way.
    put(data() / "mine.txt", "mine");
    put(data() / "runtime_settings.json", "{}");
    for (const auto& f : c.files) {
      if (f.ends_with("/")) {
        fs::create_directories(data() / f);
      } else {
        put(data() / f, f == "memories/m1.enc" ? sealed : "left");
      }
    }
    const auto before = tree_of(data());
    records_.clear();
    finish_interrupted_changes();
    if (c.removed) {
      std::map<std::string, std::string> left = {{"mine.txt", "mine"}, {"runtime_settings.json", "{}"}};
      for (const auto& f : c.owners) {
        left[f] = "left";
        left[fs::path(f).parent_path().string() + "/"] = "";
      }
      EXPECT_EQ(tree_of(data()), left);
      ASSERT_EQ(records_at(log::Level::Warn, kIdentityLogTarget).size(), 1u);
      ASSERT_TRUE(create_vault(kPass).ok());
      lock_vault();
      ASSERT_TRUE(unlock_vault(kPass).ok());
      lock_vault();
    } else {
      EXPECT_EQ(tree_of(data()), before);
      EXPECT_FALSE(create_vault(kPass).ok());
      EXPECT_EQ(tree_of(data()), before);
    }
  }
}

// The program removes what it wrote, by name: names like its own that are not stay.
TEST_F(Identity, DestroyRemovesTheProgramsEntriesByNameAndLocks) {
  ASSERT_TRUE(create_vault(kPass).ok());
  Memory m;
  m.id = "m1";
  m.content = json::object();
  ASSERT_TRUE(save_memory(m).ok());
  for (const char* own : {"diagnostics/session_state.json", "runtime_settings.json",
                          "feedback.json", "updater.json", "sharing.enc",
                          "profile.enc.damaged-20240501T093000Z", ".vault.json.tmp-0123456789abcdef",
                          ".feedback.json.tmp-0123456789abcdef",
                          "diagnostics/resume_notes.jsonl.damaged-20240501T093000Z",
                          "diagnostics/.latest_startup.json.tmp-0123456789abcdef",
                          "memories/.m1.enc.tmp-0123456789abcdef"}) {
    put(data() / own, "{}");
  }
  // Not the program's: a backup an earlier version kept here, the shared inbox, and the owner's
  // files with names close to its own, beside it and in its folders.
  for (const char* other : {"keepwell_export_20240501_093000.json", "Lodestar/inbox/a.json",
                            "vault.json.bak", "memories-2019/old.txt", ".thesis.tex.tmp-0123456789abcdef",
                            "profile.encrypted", "diagnostics.damaged", "memories/notes.txt",
                            "memories/a:b.enc", "memories/notes.enc",
                            "diagnostics/session_state.json.bak"}) {
    put(data() / other, "mine");
  }
  // Sealed, but not under this vault's key: not this vault's memory.
  const std::string other = sealed_elsewhere();
  put(data() / "memories" / "other.enc", other);

  ASSERT_TRUE(destroy_all().ok());
  EXPECT_EQ(entries_of(data()),
            (std::set<std::string>{"keepwell_export_20240501_093000.json", "Lodestar",
                                   "vault.json.bak", "memories-2019",
                                   ".thesis.tex.tmp-0123456789abcdef", "profile.encrypted",
                                   "diagnostics.damaged", "memories", "diagnostics"}));
  EXPECT_EQ(entries_of(data() / "memories"),
            (std::set<std::string>{"notes.txt", "a:b.enc", "notes.enc", "other.enc"}));
  EXPECT_EQ(*read_file(data() / "memories" / "notes.enc"), "mine");
  EXPECT_EQ(*read_file(data() / "memories" / "other.enc"), other);
  EXPECT_EQ(entries_of(data() / "diagnostics"),
            std::set<std::string>{"session_state.json.bak"});
  EXPECT_EQ(*read_file(data() / "Lodestar" / "inbox" / "a.json"), "mine");
  EXPECT_FALSE(is_unlocked());
  EXPECT_EQ(vault_state(), VaultState::NeedsVault);

  // Nothing to remove: still a success, and still locks.
  std::uint8_t raw[VaultKey::kSize] = {1};
  ASSERT_TRUE(store_session_key(VaultKey(raw)).ok());
  ASSERT_TRUE(destroy_all().ok());
  EXPECT_FALSE(is_unlocked());
}

// Every file of the memories folder that the guard of a new vault counts as a vault's (a
// "*.enc" file that is a sealed envelope, whatever its name) goes with the destroyed vault when
// it is this vault's: it opens under the key or carries the salt. So after a destroy the guard
// blames nothing of this vault on another one; another vault's file and the owner's stay.
TEST_F(Identity, DestroyRemovesEveryFileOfTheVaultThatTheGuardCountsAndNothingElse) {
  ASSERT_TRUE(create_vault(kPass).ok());
  ASSERT_TRUE(save_memory(sample_memory("m1", "First")).ok());
  ASSERT_TRUE(save_memory(sample_memory("m2", "Second")).ok());
  const std::string m1 = *read_file(data() / "memories" / "m1.enc");
  const std::string other = sealed_elsewhere();
  const struct {
    const char* name;
    std::string bytes;
    bool stays;
  } cases[] = {
      {"salt.enc", test::with_the_salt_field_changed(m1), false},
      {"a:b.enc", m1, false},
      {"tab\tx.enc", *read_file(data() / "memories" / "m2.enc"), false},
      {"...enc", m1, false},
      {"damaged.enc", test::with_one_ciphertext_character_changed(m1), false},
      {"other.enc", other, true},
      {"notes.enc", kOwnersNotes, true},
      // Cut short, it is no envelope: the guard does not count it, and it stays.
      {"cut.enc", m1.substr(0, 120), true},
  };
  std::map<std::string, std::string> kept = {{"memories/", ""}};
  for (const auto& c : cases) {
    put(data() / "memories" / c.name, c.bytes);
    if (c.stays) kept[std::string("memories/") + c.name] = c.bytes;
  }
  // The window counts what opens under the key: the changed salt field among them.
  EXPECT_TRUE(load_memory("salt").ok());

  ASSERT_TRUE(destroy_all().ok());
  EXPECT_EQ(tree_of(data()), kept);
  EXPECT_EQ(other_vault_files(), std::vector<std::string>{"memories/other.enc"});
  fs::rename(data() / "memories" / "other.enc", test::temp_root() / "other.enc");
  ASSERT_TRUE(create_vault(kPass).ok());
}

// An interrupted write leaves a regular file named ".{target}.tmp-{16 hex digits}" beside its
// target. Only such files of the program's own files go, at unlock and at destroy, through a
// linked memories folder too: a file of the owner's or a FIFO named like one stays.
TEST_F(Identity, OnlyTheTemporaryFilesOfTheProgramsOwnFilesAreSweptAway) {
  ASSERT_TRUE(create_vault(kPass).ok());
  ASSERT_TRUE(save_memory(sample_memory("m1", "First")).ok());
  const fs::path archive = test::home_dir() / "Archive";
  fs::rename(data() / "memories", archive);
  fs::create_directory_symlink(archive, data() / "memories");
  const std::string suffix = "0123456789abcdef";
  const std::string long_id(240, 'l');
  const std::vector<fs::path> stale = {
      archive / temp_file_name("m1.enc", suffix),
      archive / temp_file_name(long_id + ".enc", suffix),
      data() / temp_file_name("profile.enc", suffix),
      data() / temp_file_name("runtime_settings.json", suffix),
  };
  std::vector<std::pair<fs::path, std::string>> owners = {
      {archive / ".photos.tmp-0123456789abcdef", "the owner's photos"},
      {archive / temp_file_name("a:b.enc", suffix), "not a memory file's"},
      {data() / ".bashrc.tmp-0123456789abcdef", "the owner's settings"},
      {data() / temp_file_name("memories", suffix), "no folder is written so"},
  };
  const std::vector<fs::path> fifos = {archive / temp_file_name("x.enc", suffix),
                                       data() / temp_file_name("vault.json", suffix)};
  const auto plant = [&] {
    for (const auto& p : stale) put(p, "an old copy");
    for (const auto& [p, bytes] : owners) put(p, bytes);
    for (const auto& p : fifos) {
      if (!fs::exists(fs::symlink_status(p))) {
        ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0) << p;
      }
    }
  };
  const auto expect_only_the_owners_left = [&] {
    for (const auto& p : stale) EXPECT_FALSE(fs::exists(fs::symlink_status(p))) << p;
    for (const auto& [p, bytes] : owners) EXPECT_EQ(*read_file(p), bytes) << p;
    for (const auto& p : fifos) EXPECT_TRUE(fs::is_fifo(fs::symlink_status(p))) << p;
  };

  plant();
  lock_vault();
  ASSERT_TRUE(unlock_vault(kPass).ok());
  expect_only_the_owners_left();
  EXPECT_EQ(list_memories().size(), 1u);

  plant();
  ASSERT_TRUE(destroy_all().ok());
  expect_only_the_owners_left();
  EXPECT_TRUE(fs::is_symlink(data() / "memories"));
  EXPECT_FALSE(fs::exists(archive / "m1.enc"));
}

// Only a folder the program can have left is finished: of its name form, and holding what a
// destroy writes there, as it writes it. Anything else named like it stays as it is, with a
// warning, at the next start and at the next destroy, and takes nothing of the vault with it,
// not even where the vault's record is lost.
TEST_F(Identity, FoldersNamedLikeADestroysLeftoverThatItDidNotLeaveStay) {
  const std::string tagged = ".destroying-0123456789abcdef";
  const std::string list = tagged + "/memory_files.json";
  const std::string record = tagged + "/vault.json";
  const std::string kTheRecord = "<the vault's own vault.json>";
  const std::string kAnotherRecord = "<another vault's vault.json>";
  const struct {
    const char* name;
    // Relative to the data folder (a trailing "/" is a folder), with the bytes planted there.
    std::vector<std::pair<std::string, std::string>> planted;
    bool record_lost;  // vault.json is not in its place at the start
    const char* why;   // what the warning gives as the reason; none for another name form
  } cases[] = {
      {"a folder of the owner's", {{".destroying-mine/notes.txt", "mine"}}, false, nullptr},
      {"of the program's name form", {{tagged + "/notes.txt", "mine"}}, false, "other entries"},
      {"a record among other files", {{record, kTheRecord}, {tagged + "/notes.txt", "mine"}}, false,
       "other entries"},
      {"an empty one beside a vault whose record is lost", {{".destroying-x/", ""}}, true, nullptr},
      {"the program's form beside a vault whose record is lost", {{tagged + "/notes.txt", "mine"}},
       true, "other entries"},
      {"a record that is no vault record", {{record, "the owner's own words\n"}}, true,
       "no vault record (Invalid vault.json: "},
      {"a record not whole, with a list", {{record, "{\"version\": 1}"}, {list, "[\"m1.enc\"]"}},
       true, "no vault record (Invalid vault.json: "},
      {"a record that is no UTF-8", {{record, "\xff\xfe"}}, true, "no vault record (Cannot read"},
      {"the record with a list that is no list", {{record, kTheRecord}, {list, "m1.enc"}}, true,
       "no list of memory files"},
      {"the record with a list naming a path",
       {{record, kTheRecord}, {list, "[\"m1.enc\", \"../vault_test.enc\"]"}}, true,
       "no list of memory files"},
      // A record that reads well, but of another vault than the one beside it: it would take
      // that vault's proof, profile, log and listed memories with it.
      {"another vault's record beside a vault whose record is lost",
       {{record, kAnotherRecord}, {list, R"(["m1.enc", "m2.enc"])"}}, true,
       "the vault.json of another vault than that of vault_test.enc"},
      {"another vault's record beside a vault",
       {{record, kAnotherRecord}, {list, "[]"}}, false,
       "the vault.json of another vault than that of vault_test.enc"},
      {"the record with the list's temporary file",
       {{record, kTheRecord}, {tagged + "/" + temp_file_name("memory_files.json", "0123456789abcdef"), "[]"}},
       true, "other entries"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(data());
    ASSERT_TRUE(create_vault(kPass).ok());
    ASSERT_TRUE(save_memory(sample_memory("m1", "First")).ok());
    ASSERT_TRUE(save_memory(sample_memory("m2", "Second")).ok());
    lock_vault();
    const std::string meta = *read_file(data() / "vault.json");
    auto another = vault_meta_from_bytes(meta);
    ASSERT_TRUE(another.ok());
    another->salt = std::string(32, 'e');
    another->vault_id = "5d0c1e2f-0000-4000-8000-000000000001";
    if (c.record_lost) fs::remove(data() / "vault.json");
    for (const auto& [f, bytes] : c.planted) {
      if (f.ends_with("/")) {
        fs::create_directories(data() / f);
      } else {
        put(data() / f, bytes == kTheRecord     ? meta
                        : bytes == kAnotherRecord ? vault_meta_to_json(*another)
                                                  : bytes);
      }
    }
    std::map<std::string, std::string> planted;
    for (const auto& [name, bytes] : tree_of(data())) {
      if (name.starts_with(".destroying-")) planted[name] = bytes;
    }

    // The next start: every file stays, byte for byte, and the vault opens with its memory.
    const auto before = tree_of(data());
    records_.clear();
    finish_interrupted_changes();
    EXPECT_EQ(tree_of(data()), before);
    const auto warns = records_at(log::Level::Warn, kIdentityLogTarget);
    if (c.why == nullptr) {
      EXPECT_TRUE(warns.empty());
    } else {
      EXPECT_EQ(warns.size(), 1u);
      const std::string said = warns.empty() ? "" : warns[0].message;
      EXPECT_TRUE(said.starts_with("Not the rest of a destroy, left as it is: " +
                                   (data() / tagged).string() + ": "))
          << said;
      EXPECT_NE(said.find(c.why), std::string::npos) << said;
    }
    if (c.record_lost) put(data() / "vault.json", meta);
    ASSERT_TRUE(unlock_vault(kPass).ok());
    EXPECT_EQ(list_memories().size(), 2u);
    auto back = load_memory("m1");
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->title, "First");
    EXPECT_EQ(load_profile()->unlock_count, 2u);
    EXPECT_TRUE(load_activity().ok());

    // A destroy of the open vault leaves them too.
    ASSERT_TRUE(destroy_all().ok());
    EXPECT_EQ(tree_of(data()), planted);
  }
}

class DestroyIn : public test::IdentityFixture,
                  public ::testing::WithParamInterface<test::Layout> {};

// Wherever the data folder lies, the vault's entries go and the owner's stay, byte for byte;
// the data folder itself goes only where it was the program's alone.
TEST_P(DestroyIn, EveryLayoutTheVaultGoesAndTheOwnersFilesStay) {
  test::DataFolderLayout layout(GetParam());
  if (!layout.skip_reason().empty()) GTEST_SKIP() << layout.skip_reason();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(create_vault(kPass).ok());
    Memory m;
    m.id = "m1";
    m.content = json::object();
    ASSERT_TRUE(save_memory(m).ok());
    put(data() / "diagnostics" / "latest_startup.json", "{}");
    put(data() / "feedback.json", "[]");
    // What an interrupted write left, and a damaged file set aside, go with the vault.
    put(data() / temp_file_name("vault.json", "0123456789abcdef"), "{}");
    put(data() / "activity.enc.damaged-20240501T093000Z", "old");
    // A link under a memory file's name that opens as one of the vault's goes as a link; what
    // it points at stays.
    const fs::path outside = test::temp_root() / "outside" / ("m" + std::to_string(round) + ".enc");
    fs::create_directories(outside.parent_path());
    fs::copy_file(data() / "memories" / "m1.enc", outside);
    const std::string sealed = *read_file(outside);
    fs::create_symlink(outside, data() / "memories" / "link.enc");
    ASSERT_EQ(vault_memory_files().size(), 2u);

    ASSERT_TRUE(destroy_all().ok());
    layout.expect_only_the_owners_entries(true);
    EXPECT_EQ(*read_file(outside), sealed);
    EXPECT_FALSE(is_unlocked());
    EXPECT_EQ(vault_state(), VaultState::NeedsVault);
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, DestroyIn, ::testing::ValuesIn(test::kLayouts),
                         test::LayoutTestName());

TEST_F(Identity, ADestroyThatCannotBeginChangesNothing) {
  ASSERT_TRUE(create_vault(kPass).ok());
  Memory m;
  m.id = "m1";
  m.content = json::object();
  ASSERT_TRUE(save_memory(m).ok());
  const auto before = tree_of(data());
  {
    test::Unremovable guard(data());
    if (!guard.active()) GTEST_SKIP() << guard.why_not();
    Status s = destroy_all();
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().rfind("Destroy failed: ", 0), 0u) << s.error();
  }
  EXPECT_TRUE(is_unlocked());
  EXPECT_EQ(tree_of(data()), before);
  EXPECT_EQ(list_memory_files(), std::vector<std::string>{"m1.enc"});
}

// Stuck after the record went: the vault is gone at once and the key dropped; the rest stays
// marked and is finished once it can be.
TEST_F(Identity, WhatADestroyCouldNotRemoveIsFinishedLaterAndTheVaultIsGoneAtOnce) {
  // The folder of the program's that nothing can be removed from.
  for (const char* stuck : {"diagnostics", "memories"}) {
    SCOPED_TRACE(stuck);
    ASSERT_TRUE(create_vault(kPass).ok());
    ASSERT_TRUE(save_memory(sample_memory("m1", "First")).ok());
    put(data() / "diagnostics" / "session_state.json", "{}");
    put(data() / "mine.txt", "mine");
    {
      test::Unremovable guard(data() / stuck);
      if (!guard.active()) GTEST_SKIP() << guard.why_not();
      Status s = destroy_all();
      const auto marks = destroy_folders();
      ASSERT_EQ(marks.size(), 1u) << ::testing::PrintToString(entries_of(data()));
      EXPECT_EQ(entries_of(data() / marks[0]),
                (std::set<std::string>{"memory_files.json", "vault.json"}));
      ASSERT_FALSE(s.ok());
      EXPECT_EQ(s.error().rfind("Destroy failed: ", 0), 0u) << s.error();
      EXPECT_FALSE(vault_exists());
      EXPECT_FALSE(is_unlocked());
      EXPECT_EQ(vault_state(), VaultState::NeedsVault);
      // Still stuck: the leftover stays for the next try.
      EXPECT_FALSE(finish_interrupted_destroy().ok());
      EXPECT_TRUE(fs::exists(data() / marks[0]));
    }
    // The next start finishes it; the owner's file stays.
    finish_interrupted_changes();
    EXPECT_EQ(entries_of(data()), std::set<std::string>{"mine.txt"});
    fs::remove(data() / "mine.txt");
  }
}

// A destroy killed once the record is moved is finished at the next start, which holds no key:
// of the memories folder only the files the destroy wrote down go, the vault's damaged copy
// among them, and each only while it carries the vault's salt. The owner's file named like a
// memory file stays, and so does another vault's sealed file, byte for byte, even where the list
// names them; the latter still stands in the way of a new vault, the former does not.
TEST_F(Identity, AKilledDestroyIsFinishedWithoutTheKeyAndRemovesOnlyTheMemoryFilesItListed) {
  ASSERT_TRUE(create_vault(kPass).ok());
  ASSERT_TRUE(save_memory(sample_memory("m1", "First")).ok());
  ASSERT_TRUE(save_memory(sample_memory("m2", "Second")).ok());
  // A copy of the vault's that no longer opens: still the vault's.
  put(data() / "memories" / "m3.enc",
      test::with_one_ciphertext_character_changed(*read_file(data() / "memories" / "m1.enc")));
  // A copy under a name no memory id can have, still opening under the key: the vault's too.
  put(data() / "memories" / "a:b.enc", *read_file(data() / "memories" / "m2.enc"));
  put(data() / "memories" / "notes.enc", kOwnersNotes);
  const std::string other = sealed_elsewhere();
  put(data() / "memories" / "other.enc", other);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    fault_point_hook = [](const char* where) {
      if (std::strcmp(where, "vault record moved") == 0) ::raise(SIGKILL);
    };
    (void)destroy_all();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the destroy was not cut short";
  reset_session_key_for_test();  // the next start

  // What the destroy left: the record, and the names of the vault's memory files.
  const auto marks = destroy_folders();
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(entries_of(data() / marks[0]),
            (std::set<std::string>{"memory_files.json", "vault.json"}));
  auto listed = parse_strict(*read_file(data() / marks[0] / "memory_files.json"));
  ASSERT_TRUE(listed.ok());
  EXPECT_EQ(listed->get<std::set<std::string>>(),
            (std::set<std::string>{"a:b.enc", "m1.enc", "m2.enc", "m3.enc"}));
  // A list that names the owner's files too takes neither of them.
  put(data() / marks[0] / "memory_files.json",
      R"(["a:b.enc", "m1.enc", "m2.enc", "m3.enc", "notes.enc", "other.enc"])");

  finish_interrupted_changes();
  EXPECT_EQ(tree_of(data()), (std::map<std::string, std::string>{
                                 {"memories/", ""},
                                 {"memories/notes.enc", kOwnersNotes},
                                 {"memories/other.enc", other}}));
  Status refused = create_vault(kPass);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "Another vault's files are still in the data folder " +
                                 bounded_tail(data().string(), kShownPathChars) +
                                 ": memories/other.enc (1 in all); move them out of that folder "
                                 "first");
  fs::remove(data() / "memories" / "other.enc");
  ASSERT_TRUE(create_vault(kPass).ok());
  EXPECT_TRUE(list_memories().empty());
  EXPECT_EQ(*read_file(data() / "memories" / "notes.enc"), kOwnersNotes);
}

// An older build's destroy killed once the record was moved left the record alone, without a
// list of the vault's memory files. The next start finishes the rest, but without the key no
// memory file can be told from the owner's: every file of the memories folder stays.
TEST_F(Identity, AnOlderBuildsLeftoverIsFinishedButEveryMemoryFileStays) {
  ASSERT_TRUE(create_vault(kPass).ok());
  ASSERT_TRUE(save_memory(sample_memory("m1", "First")).ok());
  put(data() / "memories" / "notes.enc", kOwnersNotes);
  put(data() / "diagnostics" / "session_state.json", "{}");
  lock_vault();
  const std::string sealed = *read_file(data() / "memories" / "m1.enc");
  const fs::path leftover = data() / ".destroying-0123456789abcdef";
  fs::create_directory(leftover);
  fs::rename(data() / "vault.json", leftover / "vault.json");

  records_.clear();
  finish_interrupted_changes();
  EXPECT_EQ(tree_of(data()), (std::map<std::string, std::string>{
                                 {"memories/", ""},
                                 {"memories/m1.enc", sealed},
                                 {"memories/notes.enc", kOwnersNotes}}));
  bool said = false;
  for (const auto& r : records_at(log::Level::Warn, kIdentityLogTarget)) {
    said |= r.message.starts_with("An interrupted destroy of an older build named no memory files");
  }
  EXPECT_TRUE(said);
  EXPECT_EQ(other_vault_files(), std::vector<std::string>{"memories/m1.enc"});
}

// Without the key a vault's memory files cannot be told from the owner's: a destroy of a locked
// vault that holds sealed files does not begin and changes nothing. Unlocked, it goes, and the
// owner's file named like a memory file stays.
TEST_F(Identity, ADestroyOfALockedVaultWithMemoriesIsRefusedAndChangesNothing) {
  ASSERT_TRUE(create_vault(kPass).ok());
  ASSERT_TRUE(save_memory(sample_memory("m1", "First")).ok());
  put(data() / "memories" / "notes.enc", kOwnersNotes);
  lock_vault();
  const auto before = tree_of(data());

  Status s = destroy_all();
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error(),
            "Destroy failed: the vault is locked, and its memory files are known only under its key");
  EXPECT_EQ(tree_of(data()), before);
  EXPECT_EQ(vault_state(), VaultState::Locked);

  ASSERT_TRUE(unlock_vault(kPass).ok());
  ASSERT_TRUE(destroy_all().ok());
  EXPECT_EQ(tree_of(data()), (std::map<std::string, std::string>{
                                 {"memories/", ""}, {"memories/notes.enc", kOwnersNotes}}));
  ASSERT_TRUE(create_vault(kPass).ok());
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

}  // namespace
}  // namespace kw::vault
