#pragma once
// A fresh vault in the test's data folder, unlocked under a random session key.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/files.h"
#include "common/random.h"
#include "i18n/i18n.h"
#include "support/test_env.h"
#include "vault/crypto.h"
#include "vault/data_files.h"
#include "vault/memory_store.h"
#include "vault/session_key.h"

namespace kw::test {

// The shipped translation table in the test's working folder, loaded afresh.
inline void use_shipped_texts() {
  std::filesystem::create_directories(work_dir() / "data");
  std::filesystem::copy_file(source_dir() / "data" / "keepwell_i18n.json",
                             work_dir() / "data" / "keepwell_i18n.json",
                             std::filesystem::copy_options::overwrite_existing);
  i18n::reset_i18n_table_for_test();
}

inline void create_unlocked_vault() {
  vault::Bytes salt(16);
  ASSERT_TRUE(random_bytes(salt).ok());
  vault::VaultMeta meta;
  meta.salt = vault::hex_encode(salt);
  meta.created_at = "2026-03-01T09:00:00+00:00";
  auto id = uuid_v4();
  ASSERT_TRUE(id.ok());
  meta.vault_id = *id;
  ASSERT_TRUE(create_dirs_private(vault::data_folder()).ok());
  Status written = vault::write_vault_meta(meta);
  ASSERT_TRUE(written.ok()) << written.error();
  std::uint8_t key[vault::VaultKey::kSize];
  ASSERT_TRUE(random_bytes(key).ok());
  ASSERT_TRUE(vault::store_session_key(vault::VaultKey(key)).ok());
}

// A memory as the window stores one: created at the start of 2026, source "manual".
inline vault::Memory sample_memory(std::string id, vault::MemoryKind kind, std::string title,
                                   std::string updated_at, json content = json::object({{"description", "d"}}),
                                   std::vector<std::string> tags = {}) {
  vault::Memory m;
  m.id = std::move(id);
  m.kind = kind;
  m.title = std::move(title);
  m.content = std::move(content);
  m.created_at = "2026-01-01T00:00:00+00:00";
  m.updated_at = std::move(updated_at);
  m.tags = std::move(tags);
  m.source = "manual";
  return m;
}

}  // namespace kw::test
