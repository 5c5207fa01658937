#include "vault/identity.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "common/fault_point.h"
#include "common/files.h"
#include "common/log.h"
#include "common/random.h"
#include "common/strict_json.h"
#include "common/text.h"
#include "common/time.h"
#include "vault/activity_log.h"
#include "vault/crypto.h"
#include "vault/data_files.h"
#include "vault/memory_store.h"
#include "vault/profile.h"
#include "vault/session_key.h"

namespace kw::vault {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kSaltBytes = 16;

// A destroy first makes a folder ".destroying-{tag}" inside the data folder and writes down
// there (kMemoryListFile) the names of the vault's memory files, those that open under the held
// key or carry the vault's salt; then it moves vault.json into that folder, so that the vault is
// gone with that one rename; then it removes the program's other entries where they are, by name
// down to the file (of the memories folder only the files written down, each while it is still
// sealed by the vault, and the temporary files of interrupted writes of memory files), and last
// the record, the list and that folder. Such a folder found later is finished only when it
// holds what a destroy writes there at one of its steps (see leftover_in). Nothing outside the
// data folder is touched, nothing in it that the program did not write, and nothing is ever
// moved into a folder the program did not make for it.
constexpr std::string_view kDestroyingTag = ".destroying-";
constexpr std::size_t kTagDigits = 16;
constexpr char kMemoryListFile[] = "memory_files.json";
// The most of a file in such a folder that is read: the record and the list a destroy writes
// are far smaller (a list of a hundred thousand of the longest memory file names fits), and a
// larger file is not one of them.
constexpr std::uint64_t kMaxLeftoverFileBytes = std::uint64_t{64} << 20;

Status destroy_failed(int errnum) { return err("Destroy failed: " + os_error_text(errnum)); }

std::string fresh_tag() {
  std::uint8_t raw[kTagDigits / 2] = {};
  if (!random_bytes(raw).ok()) {
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    std::memcpy(raw, &ticks, std::min(sizeof raw, sizeof ticks));
  }
  return hex_encode(raw, sizeof raw);
}

// True for a name of the form the program gives its destroy folders: the tag and exactly
// fresh_tag's digits.
bool is_destroy_folder_name(std::string_view name) {
  if (name.size() != kDestroyingTag.size() + kTagDigits || !name.starts_with(kDestroyingTag)) {
    return false;
  }
  return std::all_of(name.begin() + kDestroyingTag.size(), name.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool is_real_folder(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_empty_folder(const fs::path& p) {
  std::error_code ec;
  const bool empty = fs::is_empty(p, ec);
  return !ec && empty;
}

// The names in `dir` that `keep` accepts, or the failure to list them.
template <class Keep>
Result<std::vector<std::string>> names_in(const fs::path& dir, Keep keep) {
  auto folder = Folder::open(dir, /*follow_link=*/true);
  if (!folder.ok()) return err("Destroy failed: " + folder.error());
  auto names = folder->names();
  if (!names.ok()) return err("Destroy failed: " + names.error());
  std::vector<std::string> out;
  for (auto& name : *names) {
    if (keep(name)) out.push_back(std::move(name));
  }
  return out;
}

// The program's own entries in `dir` (see own_entry_of), vault.json first.
Result<std::vector<std::string>> own_entries(const fs::path& dir) {
  auto names = names_in(dir, [](const std::string& n) { return !own_entry_of(n).empty(); });
  if (names.ok()) {
    std::stable_partition(names->begin(), names->end(),
                          [](const std::string& n) { return n == kVaultRecordFile; });
  }
  return names;
}

// What a file holds as far as telling whose it is goes: whether it is a sealed envelope, and
// the salt it carries. Every file a vault seals carries that vault's salt, so the salt tells
// the vault's files from another vault's, whether they still open or not.
struct Sealed {
  bool envelope = false;
  std::optional<Bytes> salt;  // nothing where the envelope's salt is no hex
};

// The entry `name` of the open folder `dir_fd` (a link followed), read up to `max_bytes`.
Sealed sealed_at(int dir_fd, const std::string& name, std::uint64_t max_bytes) {
  Sealed sealed;
  auto env = envelope_from_bytes(name, read_file_at(dir_fd, name, max_bytes));
  if (!env.ok()) return sealed;
  sealed.envelope = true;
  if (auto salt = hex_decode(env->salt); salt.ok()) sealed.salt = std::move(salt).value();
  return sealed;
}

// The salt of the vault record `meta`; nothing where it is no hex or empty.
std::optional<Bytes> salt_of(const VaultMeta& meta) {
  auto salt = hex_decode(meta.salt);
  if (!salt.ok() || salt->empty()) return std::nullopt;
  return std::move(salt).value();
}

// What tells a vault's files: every file it seals carries its salt, and opens under its key
// (while that is held), whatever became of the salt the file carries. A file sealed with the
// salt is the vault's whether it still opens or not; one that opens under the key is the
// vault's whatever salt it carries.
struct VaultSeal {
  std::optional<Bytes> salt;
  std::optional<VaultKey> key;
};

// True when the entry `name` of the open folder `dir_fd` (a link followed), read up to
// `max_bytes`, is a sealed envelope of the vault `seal`.
bool is_sealed_by(int dir_fd, const std::string& name, std::uint64_t max_bytes,
                  const VaultSeal& seal) {
  auto env = envelope_from_bytes(name, read_file_at(dir_fd, name, max_bytes));
  if (!env.ok()) return false;
  if (seal.salt) {
    if (auto salt = hex_decode(env->salt); salt.ok() && *salt == *seal.salt) return true;
  }
  if (!seal.key) return false;
  auto plain = decrypt_envelope(*seal.key, *env);
  if (!plain.ok()) return false;
  OPENSSL_cleanse(plain->data(), plain->size());
  return true;
}

// The memory files of the memories folder (is_memory_file_entry), wherever the folder leads,
// that `keep` (given the open folder and the name) accepts.
template <class Keep>
std::vector<std::string> memory_files_where(Keep keep) {
  std::vector<std::string> found;
  auto folder = Folder::open(data_folder() / kMemoriesFolder, /*follow_link=*/true);
  if (!folder.ok()) return found;
  for (auto& name : list_memory_files()) {
    if (keep(folder->fd(), name)) found.push_back(std::move(name));
  }
  return found;
}

// The files of the memories folder that look like a vault's memory files: memory files that
// parse as the program's sealed envelope, none read past the largest memory file. A file that
// is no envelope, whatever its name, is the owner's.
std::vector<std::string> sealed_memory_files() {
  return memory_files_where([](int fd, const std::string& name) {
    return sealed_at(fd, name, kMaxMemoryFileBytes).envelope;
  });
}

// The memory files a destroy removes: those of `names` (memory files of the memories folder)
// that are sealed by the vault `seal`, each judged by what the file holds when it is removed.
struct MemoryFiles {
  std::set<std::string> names;
  VaultSeal seal;
};

// True when the entry `name` of the memories folder, open as `dir_fd`, is one of `files`.
bool is_one_of(const std::vector<MemoryFiles>& files, int dir_fd, const std::string& name) {
  for (const auto& f : files) {
    if (f.names.contains(name) && is_sealed_by(dir_fd, name, kMaxMemoryFileBytes, f.seal)) {
      return true;
    }
  }
  return false;
}

// The vault's own sealed files beside its record (vault_test.enc and the encrypted stores).
bool is_sealed_vault_entry(std::string_view entry) { return entry.ends_with(".enc"); }

// The first of the vault's own sealed files in the data folder `dir` that is sealed under a salt
// other than `salt`; empty when every one that is there carries it. A file that is no envelope
// tells nothing.
std::string sealed_under_another_salt(const fs::path& dir, const Bytes& salt) {
  auto folder = Folder::open(dir, /*follow_link=*/true);
  if (!folder.ok()) return {};
  for (const char* entry : kVaultEntries) {
    if (!is_sealed_vault_entry(entry)) continue;
    struct stat st {};
    if (::fstatat(folder->fd(), entry, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    const Sealed sealed = sealed_at(folder->fd(), entry, kMaxLeftoverFileBytes);
    if (sealed.envelope && sealed.salt != salt) return entry;
  }
  return {};
}

// Writes down `files`, the names of the vault's memory files, in the destroy folder `folder`.
Status write_memory_list(const fs::path& folder, const std::vector<std::string>& files) {
  std::string text;
  try {
    text = to_compact(json(files));
  } catch (const json::exception& e) {
    return err(e.what());
  }
  return write_file_atomic(folder / kMemoryListFile, text);
}

// The names a destroy wrote down in `folder`: a JSON list of memory file names, or an error
// saying why the file is not one.
Result<std::set<std::string>> read_memory_list(const Folder& folder) {
  auto bytes = folder.read(kMemoryListFile, kMaxLeftoverFileBytes);
  if (!bytes.ok()) return err(bytes.error());
  auto doc = parse_strict(*bytes);
  if (!doc.ok()) return err(doc.error());
  if (!doc->is_array()) return err("not a list, " + describe_json(*doc));
  std::set<std::string> names;
  for (const auto& v : *doc) {
    const std::string* name = v.get_ptr<const std::string*>();
    if (name == nullptr || !is_memory_file_entry(*name)) {
      return err("not a memory file's name: " + describe_json(v));
    }
    names.insert(*name);
  }
  return names;
}

// What a folder of the destroy folders' name form holds. A destroy leaves one of these at each
// step: nothing (the folder just made, or all in it removed); the list's temporary file (the
// list being written); the list (written, the record not yet moved in; or the record already
// removed); the list and the record (the vault is gone, the rest is to be removed). An older
// build wrote no list: its leftover is the record alone. Anything else, or a record or list that
// does not read as one, the program did not leave; nor did it leave a record of another vault
// than the one whose sealed files are beside it in the data folder.
struct Leftover {
  enum class Kind {
    NotOurs,  // it stays as it is
    Spent,    // nothing of a vault depends on it: its entries and the folder go
    Begun,    // the record was moved in: the rest of the program's entries goes first
  };
  Kind kind = Kind::NotOurs;
  std::vector<std::string> entries;  // the folder's entries, the record first
  // Begun: the vault's memory files the destroy wrote down, with the record's salt that they
  // carry; nothing in an older build's leftover.
  std::optional<MemoryFiles> memory_files;
  std::string why;  // NotOurs: what is not the program's, for the log; empty for a non-folder
};

Leftover leftover_in(const fs::path& p) {
  Leftover left;
  if (!is_real_folder(p)) return left;
  auto folder = Folder::open(p, /*follow_link=*/false);
  if (!folder.ok()) {
    left.why = folder.error();
    return left;
  }
  auto names = folder->names();
  if (!names.ok()) {
    left.why = names.error();
    return left;
  }
  bool record = false;
  bool list = false;
  std::size_t list_temp = 0;
  for (const auto& name : *names) {
    struct stat st {};
    const bool file = ::fstatat(folder->fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                      S_ISREG(st.st_mode);
    if (file && name == kVaultRecordFile) {
      record = true;
    } else if (file && name == kMemoryListFile) {
      list = true;
    } else if (file && is_temp_file_of(name, kMemoryListFile)) {
      ++list_temp;
    } else {
      left.why = "it holds other entries";
      return left;
    }
  }
  // The temporary file exists only until it becomes the list, before the record moves in.
  if (list_temp > 1 || (list_temp == 1 && (list || record))) {
    left.why = "it holds other entries";
    return left;
  }
  std::optional<Bytes> salt;
  if (record) {
    auto bytes = folder->read(kVaultRecordFile, kMaxLeftoverFileBytes);
    auto meta = bytes.ok() ? vault_meta_from_bytes(*bytes)
                           : Result<VaultMeta>(err("Cannot read vault.json: " + bytes.error()));
    if (!meta.ok()) {
      left.why = "it holds a vault.json that is no vault record (" + meta.error() + ")";
      return left;
    }
    salt = salt_of(*meta);
    if (!salt) {
      left.why = "it holds a vault.json whose salt is no salt";
      return left;
    }
    // The record moved here is that of the vault whose sealed files are still beside it, if any
    // are: a record of another vault must not take a vault's files with it.
    if (const std::string other = sealed_under_another_salt(p.parent_path(), *salt);
        !other.empty()) {
      left.why = "it holds the vault.json of another vault than that of " + other;
      return left;
    }
  }
  if (list) {
    auto files = read_memory_list(*folder);
    if (!files.ok()) {
      left.why = "its " + std::string(kMemoryListFile) + " is no list of memory files (" +
                 files.error() + ")";
      return left;
    }
    if (record) left.memory_files = MemoryFiles{std::move(files).value(), VaultSeal{salt, {}}};
  }
  left.kind = record ? Leftover::Kind::Begun : Leftover::Kind::Spent;
  left.entries = std::move(names).value();
  std::stable_partition(left.entries.begin(), left.entries.end(),
                        [](const std::string& n) { return n == kVaultRecordFile; });
  return left;
}

// Removes the program's entry `name` of `dir`, by name down to the file: a file or a link to a
// file goes as it is (what a link points at stays), a temporary file only while it is a regular
// file; from the memories folder only the vault's memory files (one of `memory_files`) and the
// temporary files of interrupted writes of memory files go, from the diagnostics folder only the
// files the program writes there (is_program_file_in), and a folder goes only once nothing else
// is left in it. A link in the place of such a folder is the owner's and stays; what the program
// wrote through it goes all the same. The owner's files, and so the folders that hold them, stay
// where they are.
Status remove_own_entry(const fs::path& dir, const std::string& name,
                        const std::vector<MemoryFiles>& memory_files) {
  const fs::path path = dir / name;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? Status() : destroy_failed(errno);
  struct stat target {};
  const bool linked_folder =
      S_ISLNK(st.st_mode) && ::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
  if (!S_ISDIR(st.st_mode) && !linked_folder) {
    // A write leaves a regular file; anything else under a temporary file's name is not ours.
    if (is_temp_file_name(name) && !S_ISREG(st.st_mode)) return {};
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return destroy_failed(errno);
    return {};
  }
  auto folder = Folder::open(path, /*follow_link=*/linked_folder);
  if (!folder.ok()) return err("Destroy failed: " + folder.error());
  auto inside = folder->names();
  if (!inside.ok()) return err("Destroy failed: " + inside.error());
  Status first;
  const bool memories = name == kMemoriesFolder;
  for (const auto& n : *inside) {
    const bool temp = is_temp_file_name(n);
    if (!is_program_file_in(name, n) ||
        (memories && !temp && !is_one_of(memory_files, folder->fd(), n))) {
      continue;
    }
    struct stat file {};
    // A folder under a file's name is not one the program wrote, nor anything but a regular
    // file under a temporary file's name.
    if (::fstatat(folder->fd(), n.c_str(), &file, AT_SYMLINK_NOFOLLOW) != 0 ||
        S_ISDIR(file.st_mode) || (temp && !S_ISREG(file.st_mode))) {
      continue;
    }
    if (Status s = folder->remove(n); !s.ok() && first.ok()) {
      first = err("Destroy failed: " + s.error());
    }
  }
  sync_folder(path);
  if (!first.ok() || linked_folder) return first;
  if (::rmdir(path.c_str()) != 0 && errno != ENOTEMPTY && errno != EEXIST && errno != ENOENT) {
    return destroy_failed(errno);
  }
  return {};
}

// Removes every entry of `names` after the first `skip` (see remove_own_entry); a failure is
// passed over (the rest still goes) and the first one is returned.
Status remove_own_entries_in_place(const fs::path& dir, const std::vector<std::string>& names,
                                   std::size_t skip,
                                   const std::vector<MemoryFiles>& memory_files) {
  Status first;
  for (std::size_t i = skip; i < names.size(); ++i) {
    if (Status s = remove_own_entry(dir, names[i], memory_files); !s.ok() && first.ok()) {
      first = s;
    }
    fault_point("entry removed");
  }
  sync_folder(dir);
  return first;
}

// Removes the destroy folder `folder` with its `entries` (what leftover_in found, or what the
// destroy wrote there), the record first: the mark of a destroy still to be finished goes
// before the list, and the folder last.
Status remove_destroy_folder(const fs::path& folder, const std::vector<std::string>& entries) {
  for (const auto& name : entries) {
    if (::unlink((folder / name).c_str()) != 0 && errno != ENOENT) return destroy_failed(errno);
    if (name == kVaultRecordFile) fault_point("moved record removed");
  }
  if (::rmdir(folder.c_str()) != 0) return destroy_failed(errno);
  fault_point("destroy folder removed");
  sync_folder(folder.parent_path());
  return {};
}

// Makes a fresh destroy folder in `dir`; a name that is taken is never used.
Result<fs::path> make_destroy_folder(const fs::path& dir) {
  for (int tries = 0;; ++tries) {
    fs::path folder = dir / (std::string(kDestroyingTag) + fresh_tag());
    if (::mkdir(folder.c_str(), 0700) == 0) return folder;
    if (errno != EEXIST || tries == 8) return err("Destroy failed: " + os_error_text(errno));
  }
}

// The data folder itself goes only where it is the program's alone: a plain folder (not a
// link), on the file system of the folder above it (not a mount point), and empty.
void remove_data_folder_if_plain_and_empty(const fs::path& dir) {
  const fs::path folder = fs::absolute(dir);
  struct stat st {};
  struct stat above {};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  if (::stat(folder.parent_path().c_str(), &above) != 0 || above.st_dev != st.st_dev) return;
  if (::rmdir(folder.c_str()) == 0) sync_folder(folder.parent_path());
}

// Removes the program's entries from the data folder (see destroy_all).
Status remove_own_entries() {
  // What an earlier destroy left is finished first; its failure does not stop this one.
  Status result = finish_interrupted_destroy();
  const fs::path dir = data_folder();
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) {
    if (errno == ENOENT) return result;  // no data folder, or a link to nothing
    return destroy_failed(errno);
  }
  if (!S_ISDIR(st.st_mode)) return result;  // not a folder: nothing of a vault in it
  auto names = own_entries(dir);
  if (!names.ok()) return err(names.error());
  const bool record = !names->empty() && names->front() == kVaultRecordFile &&
                      !is_real_folder(dir / kVaultRecordFile);
  // Of the memories folder only the files that open under the key are the vault's. Without
  // the key none can be told from the owner's; a destroy then would leave the vault's
  // memories behind, never to be opened again, so it does not begin.
  if (record && !is_unlocked() && !sealed_memory_files().empty()) {
    return err("Destroy failed: the vault is locked, and its memory files are known only "
               "under its key");
  }
  // The vault's memory files are the memory files, whatever their names, that open under its
  // key or carry its salt, damaged or not, wherever the memories folder leads: all that the
  // guard of create_vault would count as a vault's and that are this vault's.
  MemoryFiles vault_files;
  if (auto key = session_key(); key.ok()) vault_files.seal.key = std::move(key).value();
  if (auto meta = record ? read_vault_meta() : Result<VaultMeta>(err("no record")); meta.ok()) {
    vault_files.seal.salt = salt_of(*meta);
  }
  const std::vector<std::string> listed =
      memory_files_where([&vault_files](int fd, const std::string& name) {
        return is_sealed_by(fd, name, kMaxMemoryFileBytes, vault_files.seal);
      });
  vault_files.names.insert(listed.begin(), listed.end());
  const std::vector<MemoryFiles> memory_files = {std::move(vault_files)};
  // The record decides: until it is moved nothing has changed, and once it is, the vault is
  // gone. The names of its memory files are written down before, so that whoever finishes
  // the destroy knows them without the key. Without a record there is no vault to keep whole,
  // and the rest goes where it is.
  std::optional<fs::path> folder;
  std::size_t skip = 0;
  if (record) {
    auto made = make_destroy_folder(dir);
    if (!made.ok()) return err(made.error());
    fault_point("destroy folder made");
    if (Status s = write_memory_list(*made, listed); !s.ok()) {
      ::rmdir(made->c_str());
      return err("Destroy failed: " + s.error());
    }
    fault_point("memory files listed");
    if (::rename((dir / kVaultRecordFile).c_str(), (*made / kVaultRecordFile).c_str()) != 0) {
      const int e = errno;
      ::unlink((*made / kMemoryListFile).c_str());
      ::rmdir(made->c_str());
      return destroy_failed(e);
    }
    fault_point("vault record moved");
    sync_folder(dir);
    folder = *made;
    skip = 1;
  }
  const Status removed = remove_own_entries_in_place(dir, *names, skip, memory_files);
  if (!removed.ok() && result.ok()) result = removed;
  // Where something could not be removed, the folder with its record and list stays and marks
  // the destroy to be finished.
  if (folder && removed.ok()) {
    if (Status s = remove_destroy_folder(*folder, {kVaultRecordFile, kMemoryListFile});
        !s.ok() && result.ok()) {
      result = s;
    }
  }
  if (result.ok()) remove_data_folder_if_plain_and_empty(dir);
  return result;
}

// What a creation cut short leaves while it has no vault.json: vault_test.enc, an empty
// memories folder (or one that holds only the owner's files), and the temporary files of
// vault_test.enc and vault.json. With nothing else of a vault beside them they are the whole of
// it: its key was never held, so no memory, profile, activity or sharing data was ever sealed
// under it. The names of those that are the whole of such a leftover (the memories folder only
// when empty); empty when there is none, or when anything else of a vault is there (then the
// guard of create_vault stands).
std::vector<std::string> unfinished_creation(const fs::path& dir) {
  if (!data_file_absent(kVaultRecordFile)) return {};
  auto folder = Folder::open(dir, /*follow_link=*/true);
  if (!folder.ok()) return {};
  auto names = folder->names();
  if (!names.ok()) return {};
  std::vector<std::string> found;
  for (const auto& name : *names) {
    const std::string_view entry = own_entry_of(name);
    if (!is_vault_entry(entry)) continue;
    struct stat st {};
    if (::lstat((dir / name).c_str(), &st) != 0) return {};
    const bool file = S_ISREG(st.st_mode);
    if (file && (name == kVaultTestFile ||
                 (is_temp_file_name(name) &&
                  (entry == kVaultTestFile || entry == kVaultRecordFile)))) {
      found.push_back(name);
    } else if (name == kMemoriesFolder && S_ISDIR(st.st_mode)) {
      // The owner's own files may lie in it; nothing of a vault's may: no sealed file, and no
      // temporary file of a write of one. It goes only when empty.
      if (is_empty_folder(dir / name)) {
        found.push_back(name);
      } else {
        auto temp =
            names_in(dir / name, [](const std::string& n) { return is_memory_file_temp(n); });
        if (!temp.ok() || !temp->empty() || !sealed_memory_files().empty()) return {};
      }
    } else {
      return {};
    }
  }
  return found;
}

// Removes what unfinished_creation finds (see finish_interrupted_changes).
void finish_interrupted_creation() {
  const fs::path dir = data_folder();
  const std::vector<std::string> names = unfinished_creation(dir);
  if (names.empty()) return;
  std::string list;
  for (const auto& n : names) list += (list.empty() ? "" : ", ") + n;
  log::warn(kIdentityLogTarget, "Removing what an interrupted vault creation left: " + list);
  // The files first and the empty memories folder last: what a kill in between leaves is still
  // recognised the next time.
  std::vector<std::string> in_order = names;
  std::stable_partition(in_order.begin(), in_order.end(),
                        [](const std::string& n) { return n != kMemoriesFolder; });
  std::error_code ec;
  for (const auto& n : in_order) fs::remove(dir / n, ec);  // a folder only while empty
  sync_folder(dir);
}

}  // namespace

std::vector<std::string> other_vault_files() {
  std::vector<std::string> found;
  if (!data_file_absent(kVaultTestFile)) found.push_back(kVaultTestFile);
  for (const auto& name : sealed_memory_files()) {
    found.push_back(std::string(kMemoriesFolder) + "/" + name);
  }
  return found;
}

OtherVaultFilesText other_vault_files_text(const std::vector<std::string>& files) {
  OtherVaultFilesText text;
  text.folder = bounded_tail(data_folder().string(), kShownPathChars);
  for (std::size_t i = 0; i < files.size() && i < kOtherVaultFilesNamed; ++i) {
    text.files += (i == 0 ? "" : ", ") + files[i];
  }
  text.count = std::to_string(files.size());
  return text;
}

Status create_vault(std::string_view passphrase, std::vector<std::string>* in_the_way) {
  // What a destroy or a creation cut short left is finished first: the one must never meet a
  // new vault, the other must not stand in its way.
  finish_interrupted_changes();
  if (vault_exists()) return err("Vault already exists on this device");
  // Without its vault.json an earlier vault still lives in these files; a new vault would
  // overwrite its proof and strand its memories for good.
  if (auto found = other_vault_files(); !found.empty()) {
    const OtherVaultFilesText named = other_vault_files_text(found);
    const std::string text = "Another vault's files are still in the data folder " +
                             named.folder + ": " + named.files + " (" + named.count +
                             " in all); move them out of that folder first";
    log::warn(kIdentityLogTarget, "Vault creation refused: " + text);
    if (in_the_way) *in_the_way = std::move(found);
    return err(text);
  }
  const fs::path dir = data_folder();
  std::error_code ec;
  const bool had_dir = fs::exists(dir, ec);
  if (Status s = create_dirs_private(dir); !s.ok()) {
    return err("Cannot create data dir: " + s.error());
  }
  fault_point("data folder made");
  const bool had_memories = fs::exists(dir / kMemoriesFolder, ec);
  // vault.json says that a vault exists, so it is written last; a failure before it takes back
  // what this creation wrote, and the data folder is as it was.
  const auto undo = [&](Status failure) {
    fs::remove(dir / kVaultTestFile, ec);
    if (!had_memories) fs::remove(dir / kMemoriesFolder, ec);  // only while empty
    if (!had_dir) fs::remove(dir, ec);                         // only while empty
    log::warn(kIdentityLogTarget, "Vault creation failed: " + failure.error());
    return failure;
  };

  Bytes salt(kSaltBytes);
  if (Status s = random_bytes(salt); !s.ok()) return undo(err("Random source error: " + s.error()));
  auto key = derive_key(passphrase, salt);
  if (!key.ok()) return undo(err(key.error()));
  auto vault_id = uuid_v4();
  if (!vault_id.ok()) return undo(err("Random source error: " + vault_id.error()));

  VaultMeta meta;
  meta.version = 1;
  meta.salt = hex_encode(salt);
  meta.created_at = rfc3339_utc(now_utc());
  meta.vault_id = *vault_id;

  auto envelope = encrypt_envelope(*key, meta.vault_id, salt);
  if (!envelope.ok()) return undo(err(envelope.error()));
  if (Status s = write_envelope(kVaultTestFile, *envelope); !s.ok()) return undo(s);
  fault_point("vault proof written");
  if (Status s = create_dirs_private(dir / kMemoriesFolder); !s.ok()) {
    return undo(err("Cannot create memories dir: " + s.error()));
  }
  fault_point("memories folder made");
  if (Status s = write_vault_meta(meta); !s.ok()) return undo(s);
  fault_point("vault record written");
  if (Status s = store_session_key(*key); !s.ok()) return s;

  (void)touch_profile_unlock();
  (void)append_activity(ActivityAction::VaultCreated, activity_detail::kVaultCreated);
  log::info(kIdentityLogTarget, "Vault created: " + meta.vault_id, {{"vault_id", meta.vault_id}});
  return {};
}

Status unlock_vault(std::string_view passphrase) {
  auto meta = read_vault_meta();
  if (!meta.ok()) return err(meta.error());
  auto salt = hex_decode(meta->salt);
  if (!salt.ok()) return err(salt.error());
  auto key = derive_key(passphrase, *salt);
  if (!key.ok()) return err(key.error());
  auto envelope = read_envelope(kVaultTestFile);
  if (!envelope.ok()) return err(envelope.error());
  auto plaintext = decrypt_envelope(*key, *envelope);
  if (!plaintext.ok()) return err(plaintext.error());
  std::string_view text(reinterpret_cast<const char*>(plaintext->data()), plaintext->size());
  if (!is_valid_utf8(text)) return err("Decryption produced invalid UTF-8");
  if (text != meta->vault_id) return err("Wrong passphrase");
  if (Status s = store_session_key(*key); !s.ok()) return s;
  // Nothing is being written now: what interrupted writes left (old copies of memories among
  // them) goes.
  remove_stale_temp_files_of_vault();

  (void)touch_profile_unlock();
  (void)append_activity(ActivityAction::VaultUnlocked, activity_detail::kVaultUnlocked);
  return {};
}

void lock_vault() {
  // First, so that the entry is sealed while the key is still held.
  (void)append_activity(ActivityAction::VaultLocked, activity_detail::kVaultLocked);
  clear_session_key();
  log::info(kIdentityLogTarget, "Vault locked");
}

Status destroy_all() {
  const Status s = remove_own_entries();
  // Once vault.json is out of the data folder the vault is gone, even where removing the rest
  // failed: the key opens nothing any more.
  if (!s.ok() && vault_exists()) return s;
  lock_vault();
  return s;
}

Status finish_interrupted_destroy() {
  const fs::path dir = data_folder();
  auto names = names_in(dir, [](const std::string& n) { return is_destroy_folder_name(n); });
  if (!names.ok() || names->empty()) return {};
  std::vector<std::pair<fs::path, Leftover>> found;
  for (const auto& name : *names) {
    Leftover left = leftover_in(dir / name);
    if (left.kind != Leftover::Kind::NotOurs) {
      found.emplace_back(dir / name, std::move(left));
    } else if (!left.why.empty()) {
      log::warn(kIdentityLogTarget, "Not the rest of a destroy, left as it is: " +
                                        (dir / name).string() + ": " +
                                        bounded_text(left.why, 300));
    }
  }
  // With vault.json in its place a vault was made since the record was moved: only the moved
  // record goes. Without it, the rest of the program's entries follow it first, of the
  // memories folder only the files a destroy wrote down.
  const bool record_in_place = !data_file_absent(kVaultRecordFile);
  bool begun = false;
  bool unlisted = false;
  std::vector<MemoryFiles> memory_files;
  for (const auto& [folder, left] : found) {
    log::warn(kIdentityLogTarget, "Finishing an interrupted destroy: removing " + folder.string());
    if (left.kind != Leftover::Kind::Begun) continue;
    begun = true;
    if (left.memory_files) {
      memory_files.push_back(*left.memory_files);
    } else {
      unlisted = true;
    }
  }
  Status rest;
  if (begun && !record_in_place) {
    if (unlisted) {
      log::warn(kIdentityLogTarget,
                "An interrupted destroy of an older build named no memory files: the files of "
                "the memories folder that it did not remove stay");
    }
    auto own = own_entries(dir);
    rest = own.ok() ? remove_own_entries_in_place(dir, *own, 0, memory_files)
                    : Status(err(own.error()));
  }
  Status result = rest;
  for (const auto& [folder, left] : found) {
    // Where the rest could not be removed, the moved record stays and marks it to be finished.
    if (left.kind == Leftover::Kind::Begun && !rest.ok()) continue;
    if (Status s = remove_destroy_folder(folder, left.entries); !s.ok() && result.ok()) {
      result = s;
    }
  }
  if (!result.ok()) {
    log::warn(kIdentityLogTarget, "Interrupted destroy not finished: " + result.error());
  }
  return result;
}

void finish_interrupted_changes() {
  (void)finish_interrupted_destroy();
  finish_interrupted_creation();
}

}  // namespace kw::vault
