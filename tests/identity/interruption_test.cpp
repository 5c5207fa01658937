// Vault creation and destruction cut short: a destroy (of an unlocked vault) killed at each of
// its steps and at random moments, in every place a data folder may lie, and finished by a start
// that holds no key; a creation killed at each of its steps; a creation that runs out of room.
// Afterwards the vault is either whole or gone, the owner's own files are as they were, and a
// new vault can be made.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/runtime_controller.h"
#include "common/files.h"
#include "common/strict_json.h"
#include "identity/identity_support.h"
#include "support/small_file_system.h"
#include "support/test_env.h"
#include "ui/app_shell/app_shell.h"
#include "ui/app_shell/vault_handlers.h"
#include "vault/identity.h"
#include "vault/memory_store.h"
#include "vault/session_key.h"

extern char** environ;

namespace kw::vault {
namespace {

namespace fs = std::filesystem;
using test::entries_of;
using test::SmallFileSystem;
using test::tree_of;

constexpr char kPass[] = "correct horse battery";

struct ProbeRun {
  bool killed = false;
  std::string killed_at;  // the fault point it stopped at, where it stopped itself
  std::chrono::microseconds ran{0};
};

// Runs the identity probe with `args` and waits until it starts. It stops itself at fault
// point number `kill_at` (1 for the first; 0 for none) or is killed from here `kill_after` its
// start; otherwise it must run to a good end.
ProbeRun run_probe(const std::vector<std::string>& args, long kill_at,
                   std::optional<std::chrono::microseconds> kill_after = std::nullopt) {
  int out[2];
  EXPECT_EQ(::pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<std::string> words{KW_IDENTITY_PROBE};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_words;
  for (char** e = environ; *e != nullptr; ++e) env_words.emplace_back(*e);
  if (kill_at > 0) env_words.push_back("KW_PROBE_KILL_AT=" + std::to_string(kill_at));
  std::vector<char*> envp;
  for (auto& w : env_words) envp.push_back(w.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  EXPECT_EQ(::posix_spawn(&pid, KW_IDENTITY_PROBE, &actions, nullptr, argv.data(), envp.data()), 0);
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
  ProbeRun run;
  run.ran = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                  start);
  std::string said;
  char buf[256];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<std::size_t>(n));
  ::close(out[0]);
  run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  // The probe's log lines come first; the line it writes as it stops itself, last.
  if (const auto at = said.rfind("killed at "); at != std::string::npos) {
    run.killed_at = said.substr(at + 10, said.find('\n', at) - at - 10);
  }
  if (!run.killed) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  return run;
}

// Puts back the data folder's entries as `saved` holds them: every entry goes, then the saved
// ones are copied in. The data folder itself (a link, a volume) stays what it is.
void restore(const fs::path& saved, const fs::path& dir) {
  fs::create_directories(dir);
  for (const auto& name : entries_of(dir)) fs::remove_all(dir / name);
  for (const auto& e : fs::directory_iterator(saved)) {
    fs::copy(e.path(), dir / e.path().filename(),
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  }
}

class DestroyInterrupted : public test::IdentityFixture,
                           public ::testing::WithParamInterface<test::Layout> {};

TEST_P(DestroyInterrupted, KilledAtAnyStepOrMomentTheVaultIsWholeOrGoneAndTheOwnersFilesStay) {
  test::DataFolderLayout layout(GetParam());
  if (!layout.skip_reason().empty()) GTEST_SKIP() << layout.skip_reason();
  constexpr int kMemories = 1500;
  constexpr int kRandomKills = 8;
  const fs::path dir = data();
  ASSERT_TRUE(create_vault(kPass).ok());
  // Many memory files, each sealed under the vault's key as the store seals it.
  auto key = session_key();
  ASSERT_TRUE(key.ok());
  const auto salt = hex_decode(read_vault_meta()->salt);
  ASSERT_TRUE(salt.ok());
  for (int i = 0; i < kMemories; ++i) {
    Memory m;
    m.id = "m" + std::to_string(i);
    m.content = json::object();
    auto env = encrypt_envelope(*key, *memory_to_json(m), *salt);
    ASSERT_TRUE(env.ok());
    std::ofstream(dir / memory_file_name(m.id)) << envelope_to_json(*env);
  }
  lock_vault();
  test::put(dir / "runtime_settings.json", "{}");
  test::put(dir / "diagnostics" / "session_state.json", "{}");
  const fs::path saved = test::temp_root() / "saved";
  fs::create_directories(saved);
  restore(dir, saved);
  const auto whole = tree_of(dir);

  int kept = 0;
  int gone = 0;
  bool was_kept = false;
  // After a kill, the next start (without the key); then the vault is whole and opens, or
  // nothing of it is left and a new one is made.
  auto check_outcome = [&](const std::string& when) {
    SCOPED_TRACE(when);
    reset_session_key_for_test();
    finish_interrupted_changes();
    was_kept = vault_exists();
    if (was_kept) {
      ++kept;
      EXPECT_EQ(tree_of(dir), whole);
      ASSERT_TRUE(unlock_vault(kPass).ok());
      EXPECT_EQ(vault_memory_files().size(), static_cast<std::size_t>(kMemories));
      lock_vault();
    } else {
      ++gone;
      layout.expect_only_the_owners_entries(false);
      ASSERT_TRUE(create_vault(kPass).ok());
      lock_vault();
    }
  };
  // What the destroy folder held after a kill at a step, and whether the vault was then whole.
  struct Left {
    std::set<std::string> entries;
    bool kept = false;
  };
  std::map<std::string, Left> left_at;

  // Uninterrupted: how long a destroy runs, and how many fault points it passes.
  const ProbeRun full = run_probe({"destroy", kPass}, 0);
  ASSERT_FALSE(full.killed);
  layout.expect_only_the_owners_entries(true);

  // Killed at each step in turn, until one runs to its end.
  int steps = 0;
  for (long at = 1;; ++at) {
    ASSERT_LT(at, 100) << "the destroy never ran to its end";
    restore(saved, dir);
    const ProbeRun run = run_probe({"destroy", kPass}, at);
    if (!run.killed) break;
    ++steps;
    std::set<std::string> in_folder;
    for (const auto& name : entries_of(dir)) {
      if (name.starts_with(".destroying-")) in_folder = entries_of(dir / name);
    }
    check_outcome("killed at step " + std::to_string(at) + " (" + run.killed_at + ")");
    left_at.try_emplace(run.killed_at, Left{in_folder, was_kept});
  }
  EXPECT_GE(steps, 5)
      << "a destroy passes its folder, the list, the record, the rest and the removal";
  EXPECT_GT(kept, 0) << "no kill found the vault whole";
  EXPECT_GT(gone, 0) << "no kill found the vault gone";
  // Between writing down the vault's memory files and moving the record the vault is whole;
  // once the record is beside the list it is gone.
  ASSERT_TRUE(left_at.contains("memory files listed"));
  EXPECT_EQ(left_at["memory files listed"].entries, std::set<std::string>{"memory_files.json"});
  EXPECT_TRUE(left_at["memory files listed"].kept);
  ASSERT_TRUE(left_at.contains("vault record moved"));
  EXPECT_EQ(left_at["vault record moved"].entries,
            (std::set<std::string>{"memory_files.json", "vault.json"}));
  EXPECT_FALSE(left_at["vault record moved"].kept);

  // And at random moments of a whole run.
  std::mt19937 rng(std::random_device{}());
  for (int kill = 0; kill < kRandomKills; ++kill) {
    restore(saved, dir);
    const auto delay = std::chrono::microseconds(
        std::uniform_int_distribution<long>(0, static_cast<long>(full.ran.count()))(rng));
    run_probe({"destroy", kPass}, 0, delay);
    check_outcome("killed after " + std::to_string(delay.count()) + " us");
  }
  std::cout << test::layout_name(GetParam()) << ": " << steps << " steps; " << kept
            << " kills left the vault whole, " << gone << " found it gone (a destroy runs "
            << full.ran.count() << " us)\n";

  if (vault_exists()) {
    ASSERT_TRUE(unlock_vault(kPass).ok());
  }
  ASSERT_TRUE(destroy_all().ok());
  layout.expect_only_the_owners_entries(true);
}

INSTANTIATE_TEST_SUITE_P(Layouts, DestroyInterrupted, ::testing::ValuesIn(test::kLayouts),
                         test::LayoutTestName());

class Interruption : public test::IdentityFixture {};

// A creation killed between any two of its steps: whatever it left, the next start shows the
// create form and a creation through the window's handler succeeds, or the vault it had made
// opens with its passphrase.
TEST_F(Interruption, ACreationKilledAtEachStepNeverBlocksTheNextOne) {
  auto controller = app::RuntimeController::create();
  bool saw_proof_and_memories = false;
  bool saw_whole_record_beside = false;
  int made_anew = 0;
  int finished = 0;
  for (long at = 1;; ++at) {
    ASSERT_LT(at, 100) << "the creation never ran to its end";
    const ProbeRun run = run_probe({"create", kPass}, at);
    if (!run.killed) break;
    SCOPED_TRACE("killed at step " + std::to_string(at) + " (" + run.killed_at + ")");
    const auto left = entries_of(data());
    if (!left.contains("vault.json")) {
      saw_proof_and_memories |= left == std::set<std::string>{"memories", "vault_test.enc"};
      for (const auto& name : left) {
        if (name.starts_with(".vault.json.tmp-")) {
          saw_whole_record_beside |= parse_strict(*read_file(data() / name)).ok() &&
                                     left.contains("memories") && left.contains("vault_test.enc");
        }
      }
    }

    // The next start.
    finish_interrupted_changes();
    if (vault_state() == VaultState::Locked) {
      // The creation got as far as its record: the vault is there and opens.
      ++finished;
      ASSERT_TRUE(unlock_vault(kPass).ok());
    } else {
      ASSERT_EQ(vault_state(), VaultState::NeedsVault);
      ++made_anew;
      ui::on_submit_passphrase(controller, ui::AppShell(), QString::fromUtf8(kPass));
      auto guard = controller->lock();
      ASSERT_TRUE(guard.ok());
      EXPECT_EQ(guard->panel_message(), std::nullopt);
      ASSERT_TRUE(is_unlocked());
      lock_vault();
      ASSERT_TRUE(unlock_vault(kPass).ok());
    }
    lock_vault();
    ASSERT_TRUE(destroy_all().ok());
    ASSERT_EQ(entries_of(data()), std::set<std::string>{});
  }
  EXPECT_TRUE(saw_proof_and_memories) << "no kill fell between the memories folder and the record";
  EXPECT_TRUE(saw_whole_record_beside) << "no kill fell before the record's rename";
  EXPECT_GT(made_anew, 0);
  EXPECT_GT(finished, 0);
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
