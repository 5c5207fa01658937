#pragma once
// Shared set-up of the benchmarks that need a vault: sample memories of about 1 KiB and a fresh
// unlocked vault in a temporary data folder.

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/files.h"
#include "common/random.h"
#include "vault/crypto.h"
#include "vault/data_files.h"
#include "vault/memory_store.h"
#include "vault/session_key.h"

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

}  // namespace kw::bench
