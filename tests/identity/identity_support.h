#pragma once
// Shared pieces of the identity tests: a fixture with a clean session key and captured log
// records.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/log.h"
#include "vault/crypto.h"
#include "vault/data_files.h"
#include "vault/session_key.h"

namespace kw::test {

namespace fs = std::filesystem;

// The names of the entries of a folder (empty when it cannot be listed).
inline std::set<std::string> entries_of(const fs::path& dir) {
  std::set<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    out.insert(it->path().filename().string());
  }
  return out;
}

inline std::string field_of(const log::Record& r, const std::string& name) {
  for (const auto& f : r.fields) {
    if (f.name == name) return f.value;
  }
  return "<missing>";
}

class IdentityFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    vault::reset_session_key_for_test();
    previous_sink_ = log::set_sink([this](const log::Record& r) { records_.push_back(r); });
  }
  void TearDown() override {
    log::set_sink(previous_sink_);
    vault::reset_session_key_for_test();
  }

  static fs::path data() { return vault::data_folder(); }

  // The key the passphrase gives for the vault on disk.
  static vault::VaultKey key_for(const std::string& passphrase) {
    auto meta = vault::read_vault_meta();
    EXPECT_TRUE(meta.ok());
    auto salt = vault::hex_decode(meta.ok() ? meta->salt : "");
    auto key = vault::derive_key(passphrase, salt.ok() ? *salt : vault::Bytes{});
    EXPECT_TRUE(key.ok());
    return key.ok() ? *key : vault::VaultKey();
  }

  std::vector<log::Record> records_at(log::Level level, const std::string& target) const {
    std::vector<log::Record> out;
    for (const auto& r : records_) {
      if (r.level == level && r.target == target) out.push_back(r);
    }
    return out;
  }

  std::vector<log::Record> records_;
  log::Sink previous_sink_;
};

}  // namespace kw::test
