// Vault creation and destruction cut short: a destroy killed at any moment, a creation that runs
// out of room. Afterwards the vault is either whole or gone, and a new one can be made.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/files.h"
#include "identity/identity_support.h"
#include "support/small_file_system.h"
#include "support/test_env.h"
#include "vault/identity.h"
#include "vault/memory_store.h"
#include "vault/session_key.h"

extern char** environ;

namespace kw::vault {
namespace {

namespace fs = std::filesystem;
using test::entries_of;
using test::SmallFileSystem;

constexpr char kPass[] = "correct horse battery";

// Every file below `dir` with its bytes, by relative path.
std::map<std::string, std::string> tree_of(const fs::path& dir) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string rel = fs::relative(it->path(), dir).string();
    if (it->is_directory()) {
      out[rel + "/"] = "";
    } else {
      auto bytes = read_file(it->path());
      out[rel] = bytes.ok() ? *bytes : "<unreadable>";
    }
  }
  return out;
}

// Every entry of the vault's own kind (files, folders and destroy leftovers) in `dir` and beside
// it; empty when nothing of a vault is left.
std::set<std::string> vault_remains(const fs::path& dir) {
  std::set<std::string> found;
  for (const auto& name : entries_of(dir)) {
    if (name == "vault.json" || name == "vault_test.enc" || name == "profile.enc" ||
        name == "activity.enc" || name == "memories" || name.find("destroying") != std::string::npos ||
        is_temp_file_name(name)) {
      found.insert(name);
    }
  }
  for (const auto& name : entries_of(fs::absolute(dir).parent_path())) {
    if (name.find("destroying") != std::string::npos) found.insert("beside: " + name);
  }
  return found;
}

// Runs the destroy probe and waits until it starts destroying. With a delay it is killed that
// long after; without one it runs to its end. Returns how long it ran from its start.
std::chrono::microseconds run_destroy_probe(std::optional<std::chrono::microseconds> kill_after) {
  int out[2];
  EXPECT_EQ(::pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  char* argv[] = {const_cast<char*>(KW_DESTROY_PROBE), nullptr};
  pid_t pid = 0;
  EXPECT_EQ(::posix_spawn(&pid, KW_DESTROY_PROBE, &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  char ready = 0;
  EXPECT_EQ(::read(out[0], &ready, 1), 1);
  const auto start = std::chrono::steady_clock::now();
  if (kill_after) {
    std::this_thread::sleep_for(*kill_after);
    ::kill(pid, SIGKILL);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(out[0]);
  if (!kill_after) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                               start);
}

void copy_tree(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  fs::copy(from, to, fs::copy_options::recursive);
}

class Interruption : public test::IdentityFixture {};

TEST_F(Interruption, ADestroyKilledAtAnyMomentLeavesTheVaultWholeOrGone) {
  constexpr int kMemories = 3000;
  constexpr int kKills = 12;
  std::mt19937 rng(std::random_device{}());
  const struct {
    const char* what;
    bool resource_folder;  // no home: the data folder is the shipped resource folder "data"
  } layouts[] = {{"data folder in the home", false}, {"data folder is the resource folder", true}};

  for (const auto& layout : layouts) {
    SCOPED_TRACE(layout.what);
    if (layout.resource_folder) {
      ::unsetenv("USERPROFILE");
      ::unsetenv("HOME");
      fs::create_directories(test::work_dir() / "data" / "normalization");
      std::ofstream(test::work_dir() / "data" / "keepwell_i18n.json") << "{}";
    }
    const fs::path dir = data();
    ASSERT_TRUE(create_vault(kPass).ok());
    Memory m;
    m.id = "m0";
    m.content = json::object();
    ASSERT_TRUE(save_memory(m).ok());
    lock_vault();
    // Thousands of memory files: copies of one sealed memory under their own names.
    const auto sealed = read_file(dir / "memories" / "m0.enc");
    ASSERT_TRUE(sealed.ok());
    for (int i = 1; i < kMemories; ++i) {
      std::ofstream(dir / "memories" / ("m" + std::to_string(i) + ".enc")) << *sealed;
    }
    std::ofstream(dir / "runtime_settings.json") << "{}";
    const fs::path saved = test::temp_root() / "saved";
    copy_tree(dir, saved);
    const auto whole = tree_of(saved);

    // How long an uninterrupted destroy takes: the kills fall anywhere in it.
    const auto span = run_destroy_probe(std::nullopt);
    ASSERT_TRUE(vault_remains(dir).empty());

    int kept = 0;
    int gone = 0;
    for (int kill = 0; kill < kKills; ++kill) {
      copy_tree(saved, dir);
      const auto delay = std::chrono::microseconds(
          std::uniform_int_distribution<long>(0, static_cast<long>(span.count()))(rng));
      run_destroy_probe(delay);

      // The next start.
      (void)finish_interrupted_destroy();
      if (vault_exists()) {
        ++kept;
        EXPECT_EQ(tree_of(dir), whole) << "killed after " << delay.count() << " us";
        ASSERT_TRUE(unlock_vault(kPass).ok());
        EXPECT_EQ(list_memory_files().size(), static_cast<std::size_t>(kMemories));
        lock_vault();
      } else {
        ++gone;
        EXPECT_TRUE(vault_remains(dir).empty())
            << "killed after " << delay.count() << " us: " << ::testing::PrintToString(vault_remains(dir));
        ASSERT_TRUE(create_vault(kPass).ok());
        lock_vault();
      }
    }
    std::cout << layout.what << ": " << kept << " kills left the vault whole, " << gone
              << " found it gone (a destroy runs " << span.count() << " us)\n";
    if (layout.resource_folder) {
      EXPECT_TRUE(fs::exists(test::work_dir() / "data" / "keepwell_i18n.json"));
      EXPECT_TRUE(fs::is_directory(test::work_dir() / "data" / "normalization"));
    }
    fs::remove_all(dir);
    reset_session_key_for_test();
  }
}

TEST_F(Interruption, ACreationThatRunsOutOfRoomLeavesNothingAndWorksOnceThereIsRoom) {
  const fs::path small = test::temp_root() / "small";
  SmallFileSystem tmpfs(small);
  if (tmpfs.error()) {
    GTEST_SKIP() << "cannot mount a small file system here (" << std::strerror(tmpfs.error())
                 << "); mounting needs root";
  }
  ::setenv("USERPROFILE", small.c_str(), 1);
  ::setenv("HOME", small.c_str(), 1);
  ASSERT_EQ(data(), small / ".keepwell");

  // Each budget lets creation get one step further: by files (the folder, vault_test.enc, the
  // memories folder, vault.json) and by 4 KiB pages (vault_test.enc, vault.json).
  const struct {
    const char* unit;
    const char* option;
    const char* roomy;
  } budgets[] = {{"files", "nr_inodes=", "nr_inodes=1000"}, {"pages", "size=", "size=1m"}};
  for (const auto& budget : budgets) {
    int failures = 0;
    for (int n = 1;; ++n) {
      SCOPED_TRACE(std::string(budget.unit) + ": " + std::to_string(n));
      ASSERT_LT(n, 20) << "creation never succeeded";
      const std::string amount =
          std::string(budget.unit) == "pages" ? std::to_string(n * 4) + "k" : std::to_string(n);
      // A budget below what the empty file system already uses is refused.
      if (!tmpfs.limit(budget.option + amount)) continue;
      const Status made = create_vault(kPass);
      if (made.ok()) {
        EXPECT_TRUE(vault_exists());
        EXPECT_GT(failures, 0) << "no budget was too small";
        lock_vault();
        ASSERT_TRUE(tmpfs.limit(budget.roomy));
        ASSERT_TRUE(destroy_all().ok());
        break;
      }
      ++failures;
      // Nothing of the half vault: the data folder, which the creation made, is gone again.
      EXPECT_EQ(entries_of(small), std::set<std::string>{}) << made.error();
      EXPECT_FALSE(is_unlocked());

      // With room again a vault is made and opens.
      ASSERT_TRUE(tmpfs.limit(budget.roomy));
      ASSERT_TRUE(create_vault(kPass).ok());
      lock_vault();
      ASSERT_TRUE(unlock_vault(kPass).ok());
      lock_vault();
      ASSERT_TRUE(destroy_all().ok());
      ASSERT_TRUE(entries_of(small).empty());
    }
  }
}

}  // namespace
}  // namespace kw::vault
