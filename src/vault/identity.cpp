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

#include "common/files.h"
#include "common/log.h"
#include "common/random.h"
#include "common/strict_json.h"
#include "common/time.h"
#include "platform/paths.h"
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

// The files and folders the vault keeps in the data folder: what destroying removes where the
// data folder is the shipped resource folder. Backups are the owner's and never among them.
bool is_vault_entry(const std::string& name) {
  static const char* const kNames[] = {"vault.json",  "vault_test.enc", "memories",
                                       "profile.enc", "sharing.enc",    "activity.enc",
                                       "feedback.json", "runtime_settings.json", "diagnostics",
                                       "Lodestar"};
  for (const char* n : kNames) {
    if (name == n) return true;
    // A damaged file set aside ("profile.enc.damaged-...").
    if (name.starts_with(std::string(n) + ".damaged-")) return true;
  }
  // What an interrupted write left behind.
  return is_temp_file_name(name);
}

bool is_backup_name(const std::string& name) {
  constexpr std::string_view prefix = "keepwell_export_";
  constexpr std::string_view suffix = ".json";
  return name.size() > prefix.size() + suffix.size() && name.starts_with(prefix) &&
         name.ends_with(suffix);
}

// A destroy first moves what it removes out of the owner's sight in one step: the whole data
// folder to "{its name}.destroying-{tag}" beside it, or, where the folder itself must stay
// (shipped resources in or above it), the vault's entries into ".destroying-{tag}" inside it,
// vault.json first. Whatever of such a folder is found later is the rest of a destroy that was
// cut short, and is finished.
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
  std::error_code ec;
  return fs::is_directory(fs::symlink_status(p, ec));
}

// The folder the data folder really is: where it points when it is a link (even one whose
// folder is gone), else the data folder itself, made absolute.
fs::path real_data_folder() {
  const fs::path dir = fs::absolute(data_folder());
  std::error_code ec;
  if (!fs::is_symlink(fs::symlink_status(dir, ec))) return dir;
  if (fs::path real = fs::canonical(dir, ec); !ec) return real;
  const fs::path target = fs::read_symlink(dir, ec);
  if (ec) return dir;
  return (target.is_absolute() ? target : dir.parent_path() / target).lexically_normal();
}

// The resource folder's path relative to `dir` when it lies inside it; empty otherwise.
fs::path resource_folder_inside(const fs::path& dir) {
  std::error_code ec;
  const fs::path folder = fs::weakly_canonical(fs::absolute(dir, ec), ec);
  if (ec) return {};
  const fs::path resources = fs::weakly_canonical(fs::current_path(ec) / "data", ec);
  if (ec) return {};
  const fs::path rel = resources.lexically_relative(folder);
  if (rel.empty() || rel == "." || *rel.begin() == "..") return {};
  return rel;
}

// Collects into `out` what a destroy removes inside `dir` when the folder itself stays: the
// vault's own entries where it is the resource folder, else everything but the path `keep`
// (and the folders leading to it). A folder of a destroy in progress is never listed.
Status collect_entries(const fs::path& dir, const fs::path& keep, bool only_vault_entries,
                       std::vector<fs::path>& out) {
  const fs::path first = keep.empty() ? fs::path() : *keep.begin();
  const fs::path rest = keep.empty() ? fs::path() : keep.lexically_relative(first);
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return destroy_failed(ec);
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return destroy_failed(ec);
    const fs::path& p = it->path();
    const std::string name = p.filename().string();
    if (name.starts_with(kDestroyingTag)) continue;
    if (only_vault_entries && !is_vault_entry(name)) continue;
    if (!first.empty() && p.filename() == first) {
      if (rest.empty() || rest == ".") continue;
      if (is_real_folder(p)) {
        if (Status s = collect_entries(p, rest, false, out); !s.ok()) return s;
        continue;
      }
    }
    out.push_back(p);
  }
  if (ec) return destroy_failed(ec);
  return {};
}

// Where the data folder must stay: the entries to remove, found afresh.
Status entries_to_remove(const fs::path& dir, std::vector<fs::path>& out) {
  if (platform::is_resource_folder(dir)) return collect_entries(dir, {}, true, out);
  return collect_entries(dir, resource_folder_inside(dir), false, out);
}

// True where the data folder must stay and only entries inside it go.
bool removes_entries_only(const fs::path& dir) {
  return platform::is_resource_folder(dir) || !resource_folder_inside(dir).empty();
}

// Moves `entries` into the folder `trash` inside `dir` (created when missing), vault.json
// first, so the vault is gone with the first rename; then removes `trash`.
Status remove_entries_through(const fs::path& dir, fs::path trash, std::vector<fs::path> entries) {
  if (trash.empty()) {
    trash = dir / (std::string(kDestroyingTag) + fresh_tag());
    if (::mkdir(trash.c_str(), 0700) != 0) return destroy_failed(errno);
  }
  std::stable_partition(entries.begin(), entries.end(),
                        [](const fs::path& p) { return p.filename() == "vault.json"; });
  const std::string run = fresh_tag();
  std::size_t n = 0;
  for (const auto& p : entries) {
    const fs::path to = trash / (run + "-" + std::to_string(n++));
    if (::rename(p.c_str(), to.c_str()) != 0) return destroy_failed(errno);
    if (n == 1) sync_folder(dir);
  }
  sync_folder(dir);
  std::error_code ec;
  fs::remove_all(trash, ec);
  if (ec) return destroy_failed(ec);
  return {};
}

// Removes a data folder that a destroy moved aside. The backups an earlier version kept in the
// data folder are the owner's: they go back into `data` (made anew) rather than with the rest.
Status remove_moved_folder(const fs::path& moved, const fs::path& data) {
  std::error_code ec;
  for (fs::directory_iterator it(moved, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!is_backup_name(name) || !fs::is_regular_file(it->symlink_status(ec))) continue;
    if (!create_dirs_private(data).ok()) break;
    if (Status s = rename_no_replace(it->path(), data / name); !s.ok()) {
      log::warn(kIdentityLogTarget, "Backup " + name + " could not be kept: " + s.error());
    }
  }
  fs::remove_all(moved, ec);
  if (ec) return destroy_failed(ec);
  return {};
}

// The folders of destroys that were cut short: moved-aside data folders beside the data folder
// and entry folders inside it.
struct Leftovers {
  std::vector<fs::path> moved;
  std::vector<fs::path> inside;
};

Leftovers find_leftovers(const fs::path& real) {
  Leftovers found;
  const std::string prefix = real.filename().string() + std::string(kDestroyingTag);
  std::error_code ec;
  for (fs::directory_iterator it(real.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().string().starts_with(prefix) && is_real_folder(it->path())) {
      found.moved.push_back(it->path());
    }
  }
  for (fs::directory_iterator it(real, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().string().starts_with(kDestroyingTag) && is_real_folder(it->path())) {
      found.inside.push_back(it->path());
    }
  }
  return found;
}

Status remove_data_folder() {
  if (Status s = finish_interrupted_destroy(); !s.ok()) return s;
  const fs::path dir = fs::absolute(data_folder());
  std::error_code ec;
  const fs::file_status link_status = fs::symlink_status(dir, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) return destroy_failed(ec);
  if (!fs::exists(link_status)) return {};
  const fs::file_status target_status = fs::status(dir, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) return destroy_failed(ec);
  if (fs::is_symlink(link_status) && !fs::exists(target_status)) return {};  // dangling link
  if (!fs::is_directory(target_status)) {
    fs::remove(dir, ec);
    if (ec) return destroy_failed(ec);
    return {};
  }
  if (removes_entries_only(dir)) {
    // The shipped resources live here too: only the vault's own files go.
    std::vector<fs::path> entries;
    if (Status s = entries_to_remove(dir, entries); !s.ok()) return s;
    return remove_entries_through(dir, {}, std::move(entries));
  }
  // Where the data folder is a link, the folder it names goes and an empty one takes its
  // place: the link keeps naming a folder.
  const bool linked = fs::is_symlink(link_status);
  const fs::path real = real_data_folder();
  const fs::path moved =
      real.parent_path() / (real.filename().string() + std::string(kDestroyingTag) + fresh_tag());
  if (::rename(real.c_str(), moved.c_str()) != 0) return destroy_failed(errno);
  sync_folder(real.parent_path());
  if (linked) (void)create_dirs_private(real);
  return remove_moved_folder(moved, real);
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
  // What a destroy cut short left is finished first: it must never meet a new vault.
  (void)finish_interrupted_destroy();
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
  if (Status s = create_dirs_private(dir / kMemoriesFolder); !s.ok()) {
    return undo(err("Cannot create memories dir: " + s.error()));
  }
  if (Status s = write_vault_meta(meta); !s.ok()) return undo(s);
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
  const Status s = remove_data_folder();
  // Once vault.json is out of the data folder the vault is gone, even where removing the rest
  // failed: the key opens nothing any more.
  if (!s.ok() && vault_exists()) return s;
  lock_vault();
  return s;
}

Status finish_interrupted_destroy() {
  const fs::path real = real_data_folder();
  const Leftovers found = find_leftovers(real);
  Status result;
  for (const auto& moved : found.moved) {
    log::warn(kIdentityLogTarget, "Finishing an interrupted destroy: removing " + moved.string());
    if (Status s = remove_moved_folder(moved, real); !s.ok() && result.ok()) result = s;
  }
  for (const auto& trash : found.inside) {
    log::warn(kIdentityLogTarget, "Finishing an interrupted destroy: removing " + trash.string());
    std::vector<fs::path> entries;
    Status s = entries_to_remove(real, entries);
    if (s.ok()) s = remove_entries_through(real, trash, std::move(entries));
    if (!s.ok() && result.ok()) result = s;
  }
  // A link whose folder was moved away just before it was made anew.
  std::error_code ec;
  const fs::path dir = fs::absolute(data_folder());
  if (!found.moved.empty() && fs::is_symlink(fs::symlink_status(dir, ec)) && !fs::exists(dir, ec)) {
    (void)create_dirs_private(real);
  }
  if (!result.ok()) log::warn(kIdentityLogTarget, "Interrupted destroy not finished: " + result.error());
  return result;
}

}  // namespace kw::vault
