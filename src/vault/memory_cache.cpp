#include "vault/memory_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <openssl/crypto.h>

#include <cerrno>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "vault/folder_watch.h"

namespace kw::vault {
namespace {

// A file whose times lie closer than this to the moment it was read may change again without
// a visible change of its times (coarse file system clocks): it is read again next time.
constexpr std::int64_t kSettleNs = 2'000'000'000;

struct Entry {
  FileIdentity identity;
  bool settled = false;
  std::shared_ptr<const Memory> memory;
};

struct Unwatched {
  std::string file;
  std::optional<FileIdentity> identity;
  bool settled = false;
};

struct Cache {
  std::mutex mutex;
  std::filesystem::path folder;
  std::unordered_map<std::string, Entry> entries;
  std::size_t opened = 0;
  FolderWatch watch;
  // The last listing, and the files whose changes the watch may not see.
  std::optional<MemoryListingSnapshot> listing;
  std::vector<Unwatched> unwatched;
  std::uint64_t generation = 0;
};

Cache& cache() {
  static Cache c;
  return c;
}

std::int64_t ns_of(const struct timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

std::int64_t now_ns() {
  struct timespec t {};
  ::clock_gettime(CLOCK_REALTIME, &t);
  return ns_of(t);
}

void wipe_text(std::string& s) {
  if (!s.empty()) OPENSSL_cleanse(s.data(), s.size());
  s.clear();
}

void wipe_json(json& value) {
  if (value.is_string()) {
    wipe_text(value.get_ref<std::string&>());
  } else if (value.is_structured()) {
    // Object keys cannot be changed in place; their values can.
    for (json& child : value) wipe_json(child);
  }
}

// Forgets every memory, the last listing and the watch. Each memory is wiped when its last
// holder lets it go (share_memory).
void wipe_all(Cache& c) {
  c.entries.clear();
  c.listing.reset();
  c.unwatched.clear();
  c.watch.stop();
  ++c.generation;
}

}  // namespace

bool settled_at(const FileIdentity& identity) {
  return now_ns() - identity.modified_ns >= kSettleNs;
}

std::optional<FileIdentity> file_identity(const std::filesystem::path& path) {
  return file_identity_at(AT_FDCWD, path.c_str());
}

std::optional<FileIdentity> file_identity_at(int dir_fd, const char* name) {
  struct stat st {};
  if (::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  FileIdentity id;
  if (S_ISLNK(st.st_mode)) {
    if (::fstatat(dir_fd, name, &st, 0) != 0) return std::nullopt;
    id.through_link = true;
  }
  id.device = static_cast<std::uint64_t>(st.st_dev);
  id.inode = static_cast<std::uint64_t>(st.st_ino);
  id.size = static_cast<std::int64_t>(st.st_size);
  id.modified_ns = ns_of(st.st_mtim);
  id.changed_ns = ns_of(st.st_ctim);
  id.links = static_cast<std::uint64_t>(st.st_nlink);
  return id;
}

void wipe_memory(Memory& m) {
  wipe_text(m.id);
  wipe_text(m.title);
  wipe_json(m.content);
  m.content = nullptr;
  wipe_text(m.created_at);
  wipe_text(m.updated_at);
  for (std::string& tag : m.tags) wipe_text(tag);
  m.tags.clear();
  wipe_text(m.source);
}

std::shared_ptr<const Memory> share_memory(Memory memory) {
  return std::shared_ptr<const Memory>(new Memory(std::move(memory)), [](const Memory* m) {
    // The cache and the listings only ever read a shared memory; its last holder wipes it.
    Memory* owned = const_cast<Memory*>(m);
    wipe_memory(*owned);
    delete owned;
  });
}

MemoryCacheUse::MemoryCacheUse(const std::filesystem::path& folder) : lock_(cache().mutex) {
  if (cache().folder != folder) {
    wipe_all(cache());
    cache().folder = folder;
  }
}

std::shared_ptr<const Memory> MemoryCacheUse::find(const std::string& file,
                                                   const FileIdentity& identity) const {
  auto it = cache().entries.find(file);
  if (it == cache().entries.end()) return nullptr;
  const Entry& entry = it->second;
  if (!entry.settled || !(entry.identity == identity)) return nullptr;
  return entry.memory;
}

void MemoryCacheUse::opened() { ++cache().opened; }

void MemoryCacheUse::keep(const std::string& file, const FileIdentity& identity,
                          std::shared_ptr<const Memory> memory) {
  Entry& entry = cache().entries[file];
  entry.identity = identity;
  entry.settled = settled_at(identity);
  entry.memory = std::move(memory);
}

void MemoryCacheUse::forget(const std::string& file) {
  auto it = cache().entries.find(file);
  if (it == cache().entries.end()) return;
  cache().entries.erase(it);
}

void MemoryCacheUse::keep_only(const std::vector<std::string>& files) {
  if (cache().entries.size() <= files.size()) {
    // Nothing can be left over unless some kept file is no longer listed.
    std::size_t listed = 0;
    for (const std::string& f : files) listed += cache().entries.count(f);
    if (listed == cache().entries.size()) return;
  }
  const std::unordered_set<std::string> present(files.begin(), files.end());
  for (auto it = cache().entries.begin(); it != cache().entries.end();) {
    if (present.count(it->first)) {
      ++it;
    } else {
      it = cache().entries.erase(it);
    }
  }
}

std::optional<MemoryListingSnapshot> MemoryCacheUse::unchanged() {
  Cache& c = cache();
  if (!c.listing || !c.watch.quiet(c.folder)) return std::nullopt;
  for (const Unwatched& u : c.unwatched) {
    if (!u.settled || file_identity(c.folder / u.file) != u.identity) return std::nullopt;
  }
  return c.listing;
}

void MemoryCacheUse::watch() {
  Cache& c = cache();
  c.listing.reset();
  // A watch that saw changes (or lost the folder) starts afresh, with nothing waiting.
  if (!c.watch.quiet(c.folder)) c.watch.start(c.folder);
}

MemoryListingSnapshot MemoryCacheUse::remember(
    MemoryListing listing,
    std::vector<std::pair<std::string, std::optional<FileIdentity>>> unwatched) {
  Cache& c = cache();
  MemoryListingSnapshot snapshot{std::make_shared<const MemoryListing>(std::move(listing)),
                                 ++c.generation};
  c.unwatched.clear();
  c.unwatched.reserve(unwatched.size());
  for (auto& [file, identity] : unwatched) {
    // A file without an identity (a dangling link) has nothing to settle: any identity it gets
    // differs from none.
    const bool settled = !identity || settled_at(*identity);
    c.unwatched.push_back(Unwatched{std::move(file), identity, settled});
  }
  // Without a watch every listing reads the folder again.
  if (c.watch.active()) c.listing = snapshot;
  return snapshot;
}

std::function<void()>& drop_listener() {
  static std::function<void()> listener;
  return listener;
}

void drop_memory_cache() {
  {
    std::lock_guard<std::mutex> lock(cache().mutex);
    wipe_all(cache());
  }
  if (drop_listener()) drop_listener()();
}

void set_memory_cache_drop_listener(std::function<void()> listener) {
  drop_listener() = std::move(listener);
}

std::size_t memory_cache_size_for_test() {
  std::lock_guard<std::mutex> lock(cache().mutex);
  return cache().entries.size();
}

std::size_t memory_files_opened_for_test() {
  std::lock_guard<std::mutex> lock(cache().mutex);
  return cache().opened;
}

}  // namespace kw::vault
