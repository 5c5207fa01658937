#pragma once
// Shared set-up of the benchmarks that need a vault: sample memories of about 1 KiB, a fresh
// unlocked vault in a temporary data folder, and vaults of many memories under a passphrase that
// are made once and kept in the build folder between runs.

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/random.h"
#include "vault/activity_log.h"
#include "vault/crypto.h"
#include "vault/data_files.h"
#include "vault/identity.h"
#include "vault/inbox.h"
#include "vault/memory_store.h"
#include "vault/profile.h"
#include "vault/session_key.h"
#include "vault/sharing.h"

namespace kw::bench {

// A memory of about 1 KiB of JSON, the shape the add form and the inbox bring, with distinct,
// unordered update times so that sorting has work to do.
inline vault::Memory sample_memory(int i) {
  vault::Memory m;
  m.id = "mem_17145558" + std::to_string(10000 + i) + "_" + std::to_string(100000 + i);
  m.kind = vault::kMemoryKinds[static_cast<std::size_t>(i) % vault::kMemoryKinds.size()];
  m.title = "Finished the long project review number " + std::to_string(i);
  std::string words;
  while (words.size() < 640) words += "steady progress on a careful piece of work, ";
  m.content = json{{"description", words},
                   {"categories", {{{"label", "Craft"}}, {{"label", "Teamwork"}}}},
                   {"score", i % 100},
                   {"notes", "kept for the yearly review"}};
  m.created_at = "2024-05-01T09:30:00.123+00:00";
  int minute = (i * 7919) % 1440;
  char buf[64];
  std::snprintf(buf, sizeof buf, "2024-06-%02dT%02d:%02d:%02d.%06d+00:00", 1 + (i % 28),
                minute / 60, minute % 60, i % 60, (i * 31) % 1000000);
  m.updated_at = buf;
  m.tags = {"work", "review", "year " + std::to_string(2024 - i % 3)};
  m.source = "manual";
  return m;
}

// Makes a temporary data folder (USERPROFILE points at it), an unlocked vault in it under a
// random key, and `count` sample memories. Returns the folder; aborts on any failure.
inline std::filesystem::path make_bench_vault(const char* prefix, int count,
                                              vault::VaultKey* key_out) {
  std::string templ = std::string("/tmp/") + prefix + "XXXXXX";
  if (::mkdtemp(templ.data()) == nullptr) std::abort();
  ::setenv("USERPROFILE", templ.c_str(), 1);
  std::uint8_t raw[vault::VaultKey::kSize];
  if (!random_bytes(raw).ok()) std::abort();
  *key_out = vault::VaultKey(raw);
  if (!vault::store_session_key(*key_out).ok()) std::abort();
  if (!create_dirs_private(vault::data_folder()).ok()) std::abort();
  vault::Bytes salt(16);
  if (!random_bytes(salt).ok()) std::abort();
  vault::VaultMeta meta{1, vault::hex_encode(salt), "2024-05-01T09:30:00+00:00",
                        "0f0e0d0c-0b0a-4908-8706-050403020100"};
  if (!vault::write_vault_meta(meta).ok()) std::abort();
  for (int i = 0; i < count; ++i) {
    vault::Memory m = sample_memory(i);
    auto text = vault::memory_to_json(m);
    if (!text.ok() || !vault::sealed_write(vault::memory_file_name(m.id), *text).ok()) std::abort();
  }
  return templ;
}

inline constexpr char kBenchPassphrase[] = "benchmark passphrase";

// A home folder (USERPROFILE points at it on return) holding a locked vault under
// kBenchPassphrase with `count` sample memories, the owner's profile, 200 activity entries, a
// sharing rule for every twentieth memory (at most 20... one per 5% of them), an empty inbox, a
// runtime folder and an updater setting pointing at a closed local port. Made once in the build
// folder (KW_BENCH_VAULT_DIR, never in git) and reused by every later run.
inline std::filesystem::path kept_bench_home(int count) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(KW_BENCH_VAULT_DIR) / ("home-" + std::to_string(count));
  const fs::path done = root / "complete";
  ::setenv("USERPROFILE", root.c_str(), 1);
  ::setenv("LOCALAPPDATA", (root / "local").c_str(), 1);
  if (fs::exists(done)) return root;
  std::error_code ec;
  fs::remove_all(root, ec);
  fs::create_directories(root / "runtime");
  ::chmod((root / "runtime").c_str(), 0700);
  if (!create_dirs_private(vault::data_folder()).ok()) std::abort();
  if (!write_file_atomic(vault::data_folder() / "updater.json",
                         R"({"base_url": "https://127.0.0.1:9"})")
           .ok()) {
    std::abort();
  }
  if (!vault::create_vault(kBenchPassphrase).ok()) std::abort();
  if (!vault::save_profile(vault::default_profile()).ok()) std::abort();
  const vault::VaultKey key = vault::session_key().value();
  const vault::Bytes salt = vault::hex_decode(vault::read_vault_meta().value().salt).value();
  const fs::path memories = vault::data_folder() / vault::kMemoriesFolder;
  if (!create_dirs_private(memories).ok()) std::abort();
  std::vector<vault::ShareRule> rules;
  for (int i = 0; i < count; ++i) {
    const vault::Memory m = sample_memory(i);
    const std::string text = vault::memory_to_json(m).value();
    const std::string bytes = vault::envelope_to_json(vault::encrypt_envelope(key, text, salt).value());
    // Written plainly (no sync per file): only the finished vault is marked complete.
    std::ofstream out(memories / (m.id + ".enc"), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.good()) std::abort();
    if (count >= 20 && i % (count / 20) == 0) {
      vault::ShareRule r;
      r.memory_id = m.id;
      r.level = static_cast<vault::ShareLevel>(i % 3);
      r.targets = {"Coach"};
      r.updated_at = m.updated_at;
      rules.push_back(r);
    }
  }
  if (!vault::save_share_rules(rules).ok()) std::abort();
  std::vector<vault::ActivityEntry> entries(200);
  for (auto& e : entries) {
    e.timestamp = "2024-06-01T10:00:00+00:00";
    e.action = vault::ActivityAction::MemoryStored;
    e.detail = "Stored: something";
  }
  auto log_text = vault::write_activity_log(entries);
  if (!log_text.ok() || !vault::sealed_write(vault::kActivityFile, *log_text).ok()) std::abort();
  if (!vault::ensure_inbox_dir().ok()) std::abort();
  vault::lock_vault();
  std::ofstream(done) << count << "\n";
  return root;
}

// The kept vault of `count` memories, unlocked under its own key (the one held before, of
// another vault, locked first).
inline void unlock_kept_bench_vault(int count) {
  static int current = -1;
  if (current != count) {
    if (vault::is_unlocked()) vault::lock_vault();
    kept_bench_home(count);
    current = count;
  }
  if (!vault::is_unlocked() && !vault::unlock_vault(kBenchPassphrase).ok()) std::abort();
}

}  // namespace kw::bench
