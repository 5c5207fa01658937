#include "vault/memory_cache.h"

#include <sys/stat.h>
#include <time.h>

#include <openssl/crypto.h>

#include <unordered_set>
#include <utility>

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

struct Cache {
  std::mutex mutex;
  std::filesystem::path folder;
  std::map<std::string, Entry> entries;
  std::size_t opened = 0;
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

// Each memory is wiped when its last holder lets it go (share_memory).
void wipe_all(std::map<std::string, Entry>& entries) { entries.clear(); }

}  // namespace

std::optional<FileIdentity> file_identity(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  FileIdentity id;
  id.device = static_cast<std::uint64_t>(st.st_dev);
  id.inode = static_cast<std::uint64_t>(st.st_ino);
  id.size = static_cast<std::int64_t>(st.st_size);
  id.modified_ns = ns_of(st.st_mtim);
  id.changed_ns = ns_of(st.st_ctim);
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
    wipe_all(cache().entries);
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
  entry.settled = now_ns() - identity.modified_ns >= kSettleNs;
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

std::function<void()>& drop_listener() {
  static std::function<void()> listener;
  return listener;
}

void drop_memory_cache() {
  {
    std::lock_guard<std::mutex> lock(cache().mutex);
    wipe_all(cache().entries);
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
