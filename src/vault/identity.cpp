#include "vault/identity.h"

#include <cstdint>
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
// data folder is the shipped resource folder.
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
  if (is_temp_file_name(name)) return true;
  constexpr std::string_view prefix = "keepwell_export_";
  constexpr std::string_view suffix = ".json";
  return name.size() > prefix.size() + suffix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
         name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

Status destroy_failed(const std::error_code& ec) {
  return err("Destroy failed: " + os_error_text(ec.value()));
}

// Removes the entries of `dir` (only the vault's own when asked) with everything below them.
// Entries that are symbolic links are removed as links; nothing below `dir` is followed.
Status remove_entries(const fs::path& dir, bool only_vault_entries) {
  std::error_code ec;
  std::vector<fs::path> entries;
  fs::directory_iterator it(dir, ec);
  if (ec) return destroy_failed(ec);
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return destroy_failed(ec);
    const fs::path& p = it->path();
    if (only_vault_entries && !is_vault_entry(p.filename().string())) continue;
    entries.push_back(p);
  }
  if (ec) return destroy_failed(ec);
  for (const auto& p : entries) {
    fs::remove_all(p, ec);
    if (ec) return destroy_failed(ec);
  }
  return {};
}

// Removes everything below `dir` except the folder at the relative path `keep` (and the
// folders leading to it).
Status remove_all_except(const fs::path& dir, const fs::path& keep) {
  const fs::path first = *keep.begin();
  const fs::path rest = keep.lexically_relative(first);
  std::error_code ec;
  std::vector<fs::path> entries;
  fs::directory_iterator it(dir, ec);
  if (ec) return destroy_failed(ec);
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return destroy_failed(ec);
    entries.push_back(it->path());
  }
  if (ec) return destroy_failed(ec);
  for (const auto& p : entries) {
    if (p.filename() == first) {
      if (rest.empty() || rest == ".") continue;
      if (fs::is_directory(fs::symlink_status(p, ec))) {
        if (Status s = remove_all_except(p, rest); !s.ok()) return s;
        continue;
      }
    }
    fs::remove_all(p, ec);
    if (ec) return destroy_failed(ec);
  }
  return {};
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

Status remove_data_folder() {
  const fs::path dir = data_folder();
  std::error_code ec;
  const fs::file_status link_status = fs::symlink_status(dir, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) return destroy_failed(ec);
  if (!fs::exists(link_status)) return {};
  const fs::file_status target_status = fs::status(dir, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) return destroy_failed(ec);
  if (fs::is_symlink(link_status) && !fs::exists(target_status)) return {};  // dangling link
  if (fs::is_directory(target_status)) {
    if (platform::is_resource_folder(dir)) {
      // The shipped resources live here too: only the vault's own files go.
      return remove_entries(dir, true);
    }
    if (fs::path keep = resource_folder_inside(dir); !keep.empty()) {
      return remove_all_except(dir, keep);
    }
    if (fs::is_symlink(link_status)) {
      // Removing the link alone would leave every file behind in the folder it points at.
      return remove_entries(dir, false);
    }
  }
  fs::remove_all(dir, ec);
  if (ec) return destroy_failed(ec);
  return {};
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
  if (Status s = create_dirs_private(dir); !s.ok()) {
    return err("Cannot create data dir: " + s.error());
  }
  Bytes salt(kSaltBytes);
  if (Status s = random_bytes(salt); !s.ok()) return err("Random source error: " + s.error());
  auto key = derive_key(passphrase, salt);
  if (!key.ok()) return err(key.error());
  auto vault_id = uuid_v4();
  if (!vault_id.ok()) return err("Random source error: " + vault_id.error());

  VaultMeta meta;
  meta.version = 1;
  meta.salt = hex_encode(salt);
  meta.created_at = rfc3339_utc(now_utc());
  meta.vault_id = *vault_id;
  if (Status s = write_vault_meta(meta); !s.ok()) return s;

  auto envelope = encrypt_envelope(*key, meta.vault_id, salt);
  if (!envelope.ok()) return err(envelope.error());
  if (Status s = write_envelope(kVaultTestFile, *envelope); !s.ok()) return s;
  if (Status s = create_dirs_private(dir / kMemoriesFolder); !s.ok()) {
    return err("Cannot create memories dir: " + s.error());
  }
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
  if (Status s = remove_data_folder(); !s.ok()) return s;
  lock_vault();
  return {};
}

}  // namespace kw::vault
