#pragma once
// A watch (inotify) on one folder: any change of an entry (created, removed, renamed, written,
// attributes) or of the folder itself leaves an event behind; an overflowing queue does too.
// A file with another name elsewhere (a hard link) can change without an event here.

#include <sys/types.h>

#include <filesystem>

namespace kw::vault {

class FolderWatch {
 public:
  FolderWatch() = default;
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;
  ~FolderWatch() { stop(); }

  bool active() const { return fd_ >= 0; }

  // Watches `folder`; without inotify (or without the folder) nothing is watched.
  void start(const std::filesystem::path& folder);
  void stop();

  // Reads every waiting event; true when there was none and `folder` is still the watched
  // folder (the path may have been pointed at another one above it). A watch whose folder was
  // removed or moved away stops (it watches nothing any more).
  bool quiet(const std::filesystem::path& folder);

 private:
  int fd_ = -1;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

}  // namespace kw::vault
