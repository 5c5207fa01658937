#pragma once
// A small tmpfs of its own mounted at a folder, for tests that need a file system to run out of
// room ("No space left on device"); unmounted when the test ends. Mounting needs root: a test
// skips when error() is set.

#include <sys/mount.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>

namespace kw::test {

class SmallFileSystem {
 public:
  explicit SmallFileSystem(std::filesystem::path at) : at_(std::move(at)) {
    std::filesystem::create_directories(at_);
    if (::mount("tmpfs", at_.c_str(), "tmpfs", 0, "mode=0700,size=1m") != 0) error_ = errno;
  }
  ~SmallFileSystem() {
    if (!error_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  int error() const { return error_; }
  // Sets how much the file system may hold ("size=...", "nr_inodes=...").
  bool limit(const std::string& options) {
    return ::mount("tmpfs", at_.c_str(), "tmpfs", MS_REMOUNT, options.c_str()) == 0;
  }

 private:
  std::filesystem::path at_;
  int error_ = 0;
};

}  // namespace kw::test
