#pragma once
// The decrypted memories kept between two listings while the vault is unlocked, so that a
// listing opens only the files that changed since the last one. Each entry is keyed by its
// file's name and identity (device, inode, link count, size, modification and change times with
// nanoseconds, and whether it was reached through a link). Our own writes replace a file by
// rename, so a changed file has a new identity; a file rewritten in place by someone else
// changes its times. An entry whose file was modified within the last seconds before it was
// read is not trusted (the file system's clock may be coarser than the time between two
// writes), so such a file is read again.
//
// On top of that the folder is watched (inotify): while the watch has reported nothing since
// the last listing, the folder still holds exactly the files of that listing, and the listing
// is handed out again without a look at any file. Files the watch cannot vouch for (reached
// through a link, with more than one name, or without an identity) are compared one by one.
//
// The memories are shared with the listings that hand them out, and their texts are overwritten
// when the last holder lets them go. The cache is dropped whenever the session key is stored or cleared
// (unlock, lock, destroy) and whenever it is asked for another folder.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vault/memory_store.h"

namespace kw::vault {

struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  std::uint64_t links = 0;
  bool through_link = false;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file at `path` (links followed, as reading does); nothing when it
// cannot be had.
std::optional<FileIdentity> file_identity(const std::filesystem::path& path);
// The same for the entry `name` of the open folder `dir_fd`.
std::optional<FileIdentity> file_identity_at(int dir_fd, const char* name);

// True when a file of this identity, read now, may be known again by its identity alone: it was
// last modified long enough ago that a later change shows in its times even on a file system
// with a coarse clock.
bool settled_at(const FileIdentity& identity);

// Overwrites every text of a memory (content included) before it is freed.
void wipe_memory(Memory& memory);

// A shared, immutable memory whose texts are overwritten when its last holder lets it go.
std::shared_ptr<const Memory> share_memory(Memory memory);

// Exclusive use of the cache for one listing of `folder`.
class MemoryCacheUse {
 public:
  explicit MemoryCacheUse(const std::filesystem::path& folder);

  // The kept memory of `file` when its identity is unchanged and settled; nothing otherwise.
  std::shared_ptr<const Memory> find(const std::string& file, const FileIdentity& identity) const;
  // Counts one file opened by the listing.
  void opened();
  // Keeps what was just read from `file` (with the identity seen before reading it).
  void keep(const std::string& file, const FileIdentity& identity,
            std::shared_ptr<const Memory> memory);
  // Drops (and wipes) the entry of `file`.
  void forget(const std::string& file);
  // Drops (and wipes) every entry whose file is not in `files`.
  void keep_only(const std::vector<std::string>& files);

  // The last listing again, when the watch on the folder has seen no change since it was made
  // and every file the watch cannot vouch for kept its identity; nothing otherwise.
  std::optional<MemoryListingSnapshot> unchanged();
  // Starts watching the folder (if it is not watched already); called before the folder is
  // listed, so that any change made after the listing read a file is seen.
  void watch();
  // Remembers a listing made by reading the folder, with the files (listed or skipped) whose
  // changes the watch may not see, and hands it out.
  MemoryListingSnapshot remember(MemoryListing listing,
                                 std::vector<std::pair<std::string, std::optional<FileIdentity>>>
                                     unwatched);

 private:
  std::unique_lock<std::mutex> lock_;
};

// Drops and wipes the cache (the session key calls this whenever it changes), then tells the
// listener, so that whatever was built from the memories goes with them.
void drop_memory_cache();
void set_memory_cache_drop_listener(std::function<void()> listener);
// The number of memories the cache holds, and how many files listings have opened since the
// process started (for tests).
std::size_t memory_cache_size_for_test();
std::size_t memory_files_opened_for_test();

}  // namespace kw::vault
