#pragma once
// A fresh vault in the test's data folder, unlocked under a random session key.

#include <gtest/gtest.h>

#include <cstdint>

#include "common/files.h"
#include "common/random.h"
#include "vault/crypto.h"
#include "vault/data_files.h"
#include "vault/session_key.h"

namespace kw::test {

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

}  // namespace kw::test
