#include "vault/memory_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "common/file_id.h"
#include "common/files.h"
#include "common/log.h"
#include "common/text.h"
#include "vault/activity_log.h"
#include "vault/data_files.h"
#include "vault/inbox.h"
#include "vault/memory_cache.h"
#include "vault/memory_reader.h"
#include "vault/session_key.h"

namespace kw::vault {
namespace {

namespace fs = std::filesystem;

// An accepted item's memory must fit with room to spare (see kMaxMemoryJsonBytes).
static_assert(kMaxMemoryJsonBytes >= 2 * kMaxInboxItemBytes);

constexpr std::array<std::string_view, 6> kKindNames = {
    "achievement", "evidence", "reflection", "aspiration", "snapshot", "connection"};

// JSON text of a string (quoted and escaped); throws on text that is not UTF-8.
void append_string(std::string& out, std::string_view s) {
  out += json(s).dump(-1, ' ', false, nlohmann::detail::error_handler_t::strict);
}

std::string strip_json_tag(std::string what) {
  if (!what.empty() && what[0] == '[') {
    auto end = what.find("] ");
    if (end != std::string::npos) what = what.substr(end + 2);
  }
  return what;
}

// An id as the log quotes it: a JSON string of at most 256 bytes of it.
std::string quoted_memory_id(std::string_view id) {
  return json(utf8_prefix(id, 256)).dump(-1, ' ', false,
                                         nlohmann::detail::error_handler_t::replace);
}

// Loads memory `id`; with an open memories folder `dir_fd` its file is read through it. With
// `read`, the digest of the file's bytes is put there.
Result<Memory> load_with_key(EnvelopeOpener& opener, const VaultKey& key, std::string_view id,
                             int dir_fd = -1, MemoryDigest* read = nullptr) {
  if (Status s = check_memory_id(id); !s.ok()) return err(s.error());
  const std::string name = memory_file_name(id);
  // A file larger than any memory the store writes is refused before a byte of it is read.
  const auto bytes = dir_fd >= 0 ? kw::read_file_at(dir_fd, fs::path(name).filename().string(),
                                                    kMaxMemoryFileBytes)
                                 : kw::read_file(data_folder() / name, kMaxMemoryFileBytes);
  auto env = envelope_from_bytes(name, bytes);
  if (!env.ok()) return err(env.error());
  if (read) *read = sha256_of(*bytes);
  auto plain = opener.open(key, *env);
  if (!plain.ok()) return err(plain.error());
  std::string_view text(reinterpret_cast<const char*>(plain->data()), plain->size());
  if (!detail::is_utf8(text)) return err("Invalid UTF-8 in decrypted memory");
  auto memory = memory_from_json(text);
  if (!memory.ok()) return err("Deserialize error: " + memory.error());
  // A memory is known by the file it was read from: every later open, save or removal goes
  // through that file. A file renamed or copied by hand keeps the id it was sealed with inside;
  // that id must never lead to another memory's file.
  if (memory->id != id) {
    log::warn(kMemoryLogTarget, "Memory file " + name + " holds the id " +
                                    quoted_memory_id(memory->id) +
                                    "; it is known by its file's name");
    memory->id = std::string(id);
  }
  return std::move(memory).value();
}

}  // namespace

std::string_view kind_name(MemoryKind kind) {
  return kKindNames[static_cast<std::size_t>(kind)];
}

std::optional<MemoryKind> kind_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kKindNames.size(); ++i) {
    if (kKindNames[i] == name) return static_cast<MemoryKind>(i);
  }
  return std::nullopt;
}

Result<std::string> memory_to_json(const Memory& m) {
  try {
    std::string out;
    out.reserve(256 + m.title.size() + m.source.size());
    out += "{\"id\":";
    append_string(out, m.id);
    out += ",\"kind\":";
    append_string(out, kind_name(m.kind));
    out += ",\"title\":";
    append_string(out, m.title);
    out += ",\"content\":";
    out += to_compact(m.content);
    out += ",\"created_at\":";
    append_string(out, m.created_at);
    out += ",\"updated_at\":";
    append_string(out, m.updated_at);
    out += ",\"tags\":[";
    for (std::size_t i = 0; i < m.tags.size(); ++i) {
      if (i) out += ',';
      append_string(out, m.tags[i]);
    }
    out += "],\"source\":";
    append_string(out, m.source);
    out += '}';
    return out;
  } catch (const json::exception& e) {
    return err(strip_json_tag(e.what()));
  }
}

ordered_json memory_to_document(const Memory& m) {
  ordered_json doc = ordered_json::object();
  doc["id"] = m.id;
  doc["kind"] = std::string(kind_name(m.kind));
  doc["title"] = m.title;
  doc["content"] = ordered_json(m.content);  // keeps the content's byte-ordered keys
  doc["created_at"] = m.created_at;
  doc["updated_at"] = m.updated_at;
  doc["tags"] = m.tags;
  doc["source"] = m.source;
  return doc;
}

Result<Memory> memory_from_json(std::string_view text) {
  if (auto direct = detail::read_memory_direct(text)) return std::move(*direct);
  return detail::read_memory_full(text);
}

Status check_memory_id(std::string_view id) {
  if (is_safe_file_id(id)) return {};
  return err("Invalid memory id " + quoted_memory_id(id) + ": not a plain file name");
}

namespace {
constexpr std::string_view kOwnerIdPrefix = "mem_";
}  // namespace

std::string owner_memory_id(long long unix_millis, long long micros_of_second) {
  return std::string(kOwnerIdPrefix) + std::to_string(unix_millis) + "_" +
         std::to_string(micros_of_second);
}

bool is_owner_memory_id(std::string_view id) {
  if (!id.starts_with(kOwnerIdPrefix)) return false;
  id.remove_prefix(kOwnerIdPrefix.size());
  const std::size_t sep = id.find('_');
  if (sep == std::string_view::npos) return false;
  const auto all_digits = [](std::string_view part) {
    return !part.empty() &&
           std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  return all_digits(id.substr(0, sep)) && all_digits(id.substr(sep + 1));
}

std::string memory_file_name(std::string_view id) {
  std::string name = kMemoriesFolder;
  name += '/';
  name += id;
  name += ".enc";
  return name;
}

std::string memory_id_of_file(std::string_view file_name) {
  constexpr std::string_view ext = ".enc";
  if (file_name.size() >= ext.size() && file_name.substr(file_name.size() - ext.size()) == ext) {
    file_name.remove_suffix(ext.size());
  }
  return std::string(file_name);
}

Status save_memory(const Memory& memory, MemoryDigest* written) {
  if (Status s = check_memory_id(memory.id); !s.ok()) return s;
  // A locked vault reports that before anything else.
  if (auto key = session_key(); !key.ok()) return err(key.error());
  auto text = memory_to_json(memory);
  if (!text.ok()) return err("Serialize error: " + text.error());
  if (text->size() > kMaxMemoryJsonBytes) {
    return err("Memory too large: " + std::to_string(text->size()) + " bytes, at most " +
               std::to_string(kMaxMemoryJsonBytes));
  }
  if (Status s = sealed_write(memory_file_name(memory.id), *text, written); !s.ok()) return s;
  (void)append_activity(ActivityAction::MemoryStored, activity_detail::stored(memory.title));
  return {};
}

Result<Memory> load_memory(std::string_view id, MemoryDigest* read) {
  if (Status s = check_memory_id(id); !s.ok()) return err(s.error());
  auto key = session_key();
  if (!key.ok()) return err(key.error());
  EnvelopeOpener opener;
  return load_with_key(opener, *key, id, -1, read);
}

bool is_memory_file_entry(std::string_view name) {
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) {
    return false;
  }
  return fs::path(name).extension() == ".enc" && is_valid_utf8(name);
}

std::vector<std::string> list_memory_files() {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(data_folder() / kMemoriesFolder, ec);
  if (ec) return names;
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    std::string name = it->path().filename().string();
    if (is_memory_file_entry(name)) names.push_back(std::move(name));
  }
  return names;
}

MemoryListingSnapshot list_memory_snapshot() {
  auto key = session_key();
  if (!key.ok()) return {std::make_shared<const MemoryListing>(), 0};
  const fs::path folder = data_folder() / kMemoriesFolder;
  // Files unchanged since the last listing come from the cache; the others are read. Without a
  // listing of the folder nothing can be compared, and the whole cache goes (keep_only below).
  MemoryCacheUse cache(folder);
  if (auto same = cache.unchanged()) return std::move(*same);
  cache.watch();
  // The folder is opened once; each file is then found by its name alone.
  struct OpenFolder {
    int fd;
    ~OpenFolder() {
      if (fd >= 0) ::close(fd);
    }
  } dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  const auto files = list_memory_files();
  MemoryListing out;
  out.reserve(files.size());
  std::vector<std::pair<std::string, std::optional<FileIdentity>>> unwatched;
  EnvelopeOpener opener;
  for (const auto& file : files) {
    const auto identity =
        dir.fd >= 0 ? file_identity_at(dir.fd, file.c_str()) : file_identity(folder / file);
    // The folder's watch sees changes of files that live in it under one name.
    if (!identity || identity->through_link || identity->links != 1) {
      unwatched.emplace_back(file, identity);
    }
    if (identity) {
      if (SharedMemory kept = cache.find(file, *identity)) {
        out.push_back(std::move(kept));
        continue;
      }
    }
    cache.opened();
    auto m = load_with_key(opener, *key, memory_id_of_file(file), dir.fd);
    if (!m.ok()) {
      cache.forget(file);
      log::warn(kMemoryLogTarget, "Skip corrupt memory " + file + ": " + m.error());
      continue;
    }
    SharedMemory loaded = share_memory(std::move(m).value());
    if (identity) {
      cache.keep(file, *identity, loaded);
    } else {
      cache.forget(file);
    }
    out.push_back(std::move(loaded));
  }
  cache.keep_only(files);
  // Newest first, byte-wise on the UTF-8 texts (std::string compares as unsigned char), stable
  // so that equal times keep the folder's order.
  std::stable_sort(out.begin(), out.end(), [](const SharedMemory& a, const SharedMemory& b) {
    return a->updated_at > b->updated_at;
  });
  return cache.remember(std::move(out), std::move(unwatched));
}

MemoryListing list_shared_memories() { return *list_memory_snapshot().memories; }

std::vector<std::string> vault_memory_files() {
  std::vector<std::string> names;
  const MemoryListing listed = list_shared_memories();
  names.reserve(listed.size());
  for (const SharedMemory& m : listed) names.push_back(m->id + ".enc");
  return names;
}

std::vector<Memory> list_memories() {
  std::vector<Memory> out;
  const MemoryListing shared = list_shared_memories();
  out.reserve(shared.size());
  for (const SharedMemory& m : shared) out.push_back(*m);
  return out;
}

MemoryListing share_all(const std::vector<Memory>& memories) {
  MemoryListing out;
  out.reserve(memories.size());
  for (const Memory& m : memories) out.push_back(std::make_shared<const Memory>(m));
  return out;
}

std::map<std::string, std::size_t> count_by_kind(const MemoryListing& memories) {
  std::array<std::size_t, kMemoryKinds.size()> by_kind{};
  for (const auto& m : memories) ++by_kind[static_cast<std::size_t>(m->kind)];
  std::map<std::string, std::size_t> counts;
  for (MemoryKind kind : kMemoryKinds) {
    const std::size_t n = by_kind[static_cast<std::size_t>(kind)];
    if (n > 0) counts.emplace(kind_name(kind), n);
  }
  return counts;
}

std::map<std::string, std::size_t> count_by_kind(const std::vector<Memory>& memories) {
  return count_by_kind(share_all(memories));
}

std::map<std::string, std::size_t> count_memories_by_kind() {
  return count_by_kind(list_shared_memories());
}

}  // namespace kw::vault
