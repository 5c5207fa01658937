#pragma once
// Shared pieces of the identity tests: a fixture with a clean session key and captured log
// records, and a guard that makes removals inside a folder fail.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// While alive, nothing inside `dir` can be removed: the immutable attribute when running as
// root (root ignores folder permissions), else a read-only folder.
class Unremovable {
 public:
  explicit Unremovable(fs::path dir) : dir_(std::move(dir)) {
    if (::geteuid() == 0) {
      int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (fd < 0) return;
      int flags = 0;
      if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags |= FS_IMMUTABLE_FL;
        immutable_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
      }
      ::close(fd);
    } else {
      read_only_ = ::chmod(dir_.c_str(), 0500) == 0;
    }
  }
  ~Unremovable() {
    if (immutable_) {
      int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      int flags = 0;
      if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
      }
      if (fd >= 0) ::close(fd);
    }
    if (read_only_) ::chmod(dir_.c_str(), 0700);
  }
  Unremovable(const Unremovable&) = delete;
  Unremovable& operator=(const Unremovable&) = delete;
  bool active() const { return immutable_ || read_only_; }
  // The folder was moved (with the folder above it): the guard follows it.
  void moved_to(fs::path dir) { dir_ = std::move(dir); }

 private:
  fs::path dir_;
  bool immutable_ = false;
  bool read_only_ = false;
};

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
