#pragma once
// A small unlocked vault for the store tests: vault.json with a fresh salt and a random key held
// as the session key (no key derivation), plus helpers to read what the stores wrote.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/log.h"
#include "common/random.h"
#include "vault/crypto.h"
#include "vault/data_files.h"
#include "vault/session_key.h"

namespace kw::test {

class StoreFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    vault::reset_session_key_for_test();
    ASSERT_TRUE(create_dirs_private(data()).ok());
    vault::Bytes salt(16);
    ASSERT_TRUE(random_bytes(salt).ok());
    vault::VaultMeta meta;
    meta.version = 1;
    meta.salt = vault::hex_encode(salt);
    meta.created_at = "2024-05-01T09:30:00+00:00";
    meta.vault_id = "0f0e0d0c-0b0a-4908-8706-050403020100";
    ASSERT_TRUE(vault::write_vault_meta(meta).ok());
    std::uint8_t raw[vault::VaultKey::kSize];
    ASSERT_TRUE(random_bytes(raw).ok());
    key_ = vault::VaultKey(raw);
    ASSERT_TRUE(vault::store_session_key(key_).ok());
    previous_sink_ = log::set_sink([this](const log::Record& r) { records_.push_back(r); });
  }

  void TearDown() override {
    log::set_sink(previous_sink_);
    vault::reset_session_key_for_test();
  }

  static std::filesystem::path data() { return vault::data_folder(); }
  void lock() { vault::clear_session_key(); }
  void unlock() { ASSERT_TRUE(vault::store_session_key(key_).ok()); }

  // The plaintext of an envelope file of the data folder, opened with the test key.
  std::string plaintext(const std::string& name) {
    auto env = vault::read_envelope(name);
    if (!env.ok()) {
      ADD_FAILURE() << name << ": " << env.error();
      return {};
    }
    auto plain = vault::decrypt_envelope(key_, *env);
    if (!plain.ok()) {
      ADD_FAILURE() << name << ": " << plain.error();
      return {};
    }
    return std::string(plain->begin(), plain->end());
  }

  // Seals `text` under the test key into `name` (for files a store would not write itself).
  void seal(const std::string& name, const std::string& text) {
    ASSERT_TRUE(vault::sealed_write(name, text).ok()) << name;
  }

  static std::string file_bytes(const std::filesystem::path& p) {
    auto r = read_file(p);
    return r.ok() ? *r : std::string("<unreadable: ") + r.error() + ">";
  }

  std::vector<log::Record> records_at(log::Level level) const {
    std::vector<log::Record> out;
    for (const auto& r : records_) {
      if (r.level == level) out.push_back(r);
    }
    return out;
  }

  vault::VaultKey key_;
  std::vector<log::Record> records_;
  log::Sink previous_sink_;
};

}  // namespace kw::test
