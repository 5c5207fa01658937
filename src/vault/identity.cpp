#include "vault/identity.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "common/fault_point.h"
#include "common/files.h"
#include "common/log.h"
#include "common/random.h"
#include "common/strict_json.h"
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

// A destroy first moves the program's entries into one folder ".destroying-{tag}" inside the
// data folder, vault.json first, so that the vault is gone with that one rename; then it
// removes that folder. Such a folder found later is the rest of a destroy that was cut short.
// Nothing outside the data folder is touched, and nothing in it that the program did not write.
constexpr std::string_view kDestroyingTag = ".destroying-";

Status destroy_failed(int errnum) { return err("Destroy failed: " + os_error_text(errnum)); }
Status destroy_failed(const std::error_code& ec) { return destroy_failed(ec.value()); }

std::string fresh_tag() {
  std::uint8_t raw[8] = {};
  if (!random_bytes(raw).ok()) {
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    std::memcpy(raw, &ticks, std::min(sizeof raw, sizeof ticks));
  }
  return hex_encode(raw, sizeof raw);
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

// The folders of destroys in progress (or cut short) inside `dir`.
std::vector<fs::path> destroy_folders_in(const fs::path& dir) {
  auto names = names_in(dir, [&dir](const std::string& n) {
    return n.starts_with(kDestroyingTag) && is_real_folder(dir / n);
  });
  std::vector<fs::path> out;
  if (names.ok()) {
    for (const auto& n : *names) out.push_back(dir / n);
  }
  return out;
}

// Moves the entry `name` of `dir` into `trash` under a fresh name.
Status move_into(const fs::path& dir, const fs::path& trash, const std::string& name) {
  const fs::path to = trash / fresh_tag();
  if (::rename((dir / name).c_str(), to.c_str()) != 0) return destroy_failed(errno);
  fault_point("entry moved");
  return {};
}

// Moves every entry of `names` after the first `skip` into `trash`; a failure is passed over
// (the rest still goes) and the first one is returned.
Status move_rest_into(const fs::path& dir, const fs::path& trash,
                      const std::vector<std::string>& names, std::size_t skip) {
  Status first;
  for (std::size_t i = skip; i < names.size(); ++i) {
    if (Status s = move_into(dir, trash, names[i]); !s.ok() && first.ok()) first = s;
  }
  sync_folder(dir);
  return first;
}

// Removes everything in `trash`, one moved entry at a time (links as links), then `trash`
// itself unless `keep` (it then marks a destroy still to be finished).
Status remove_trash(const fs::path& trash, bool keep) {
  std::error_code ec;
  std::vector<fs::path> inside;
  for (fs::directory_iterator it(trash, ec), end; !ec && it != end; it.increment(ec)) {
    inside.push_back(it->path());
  }
  if (ec) return destroy_failed(ec);
  Status first;
  for (const auto& p : inside) {
    fs::remove_all(p, ec);
    if (ec && first.ok()) first = destroy_failed(ec);
    fault_point("moved entry removed");
  }
  if (!first.ok() || keep) return first;
  if (::rmdir(trash.c_str()) != 0) return destroy_failed(errno);
  fault_point("destroy folder removed");
  return {};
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
  if (!names->empty()) {
    const fs::path trash = dir / (std::string(kDestroyingTag) + fresh_tag());
    if (::mkdir(trash.c_str(), 0700) != 0) return destroy_failed(errno);
    fault_point("destroy folder made");
    // The first entry (vault.json where there is one) decides: until it is moved nothing has
    // changed, and once it is, the vault is gone.
    if (Status s = move_into(dir, trash, names->front()); !s.ok()) {
      ::rmdir(trash.c_str());
      return s;
    }
    sync_folder(dir);
    const Status moved = move_rest_into(dir, trash, *names, 1);
    if (!moved.ok() && result.ok()) result = moved;
    if (Status s = remove_trash(trash, !moved.ok()); !s.ok() && result.ok()) result = s;
  }
  if (result.ok()) remove_data_folder_if_plain_and_empty(dir);
  return result;
}

// What a creation cut short leaves while it has no vault.json: vault_test.enc, an empty
// memories folder, and the temporary files of vault_test.enc and vault.json. With nothing else
// of a vault beside them they are the whole of it: its key was never held, so no memory,
// profile, activity or sharing data was ever sealed under it. The names of those that are the
// whole of such a leftover; empty when there is none, or when anything else of a vault is
// there (then the guard of create_vault stands).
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
    } else if (name == kMemoriesFolder && S_ISDIR(st.st_mode) && is_empty_folder(dir / name)) {
      found.push_back(name);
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
  const auto memories = list_memory_files();
  if (!memories.empty()) {
    found.push_back(std::to_string(memories.size()) +
                    (memories.size() == 1 ? " memory file" : " memory files"));
  }
  return found;
}

Status create_vault(std::string_view passphrase) {
  // What a destroy or a creation cut short left is finished first: the one must never meet a
  // new vault, the other must not stand in its way.
  finish_interrupted_changes();
  if (vault_exists()) return err("Vault already exists on this device");
  // Without its vault.json an earlier vault still lives in these files; a new vault would
  // overwrite its proof and strand its memories for good.
  if (const auto found = other_vault_files(); !found.empty()) {
    std::string list;
    for (const auto& f : found) list += (list.empty() ? "" : ", ") + f;
    const std::string text = "Another vault's files are still in the data folder (" + list +
                             "); restore its vault.json or move them away first";
    log::warn(kIdentityLogTarget, "Vault creation refused: " + text);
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
  const std::vector<fs::path> trashes = destroy_folders_in(dir);
  if (trashes.empty()) return {};
  // With vault.json in its place the destroy was cut short before it moved anything (the
  // record goes first), or a vault was made since: only what was moved goes. Without it, the
  // rest of the program's entries follow it.
  const bool record_in_place = !data_file_absent(kVaultRecordFile);
  Status result;
  for (const auto& trash : trashes) {
    log::warn(kIdentityLogTarget, "Finishing an interrupted destroy: removing " + trash.string());
    Status moved;
    if (!record_in_place && trash == trashes.front()) {
      auto names = own_entries(dir);
      moved = names.ok() ? move_rest_into(dir, trash, *names, 0) : Status(err(names.error()));
      if (!moved.ok() && result.ok()) result = moved;
    }
    if (Status s = remove_trash(trash, !moved.ok()); !s.ok() && result.ok()) result = s;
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
