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

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// The code point of the UTF-8 sequence at s[i, i+len). The text is known to be UTF-8.
char32_t decode_at(std::string_view s, std::size_t i, std::size_t len) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  switch (len) {
    case 1: return b(0);
    case 2: return (char32_t(b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3: return (char32_t(b(0) & 0x0F) << 12) | (char32_t(b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default:
      return (char32_t(b(0) & 0x07) << 18) | (char32_t(b(1) & 0x3F) << 12) |
             (char32_t(b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  }
}

std::size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  return 4;
}

bool is_ascii_space(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// The files and folders the vault keeps in the data folder: what destroying removes where the
// data folder is the shipped resource folder.
bool is_vault_entry(const std::string& name) {
  static const char* const kNames[] = {"vault.json",  "vault_test.enc", "memories",
                                       "profile.enc", "sharing.enc",    "activity.enc",
                                       "feedback.json", "runtime_settings.json", "diagnostics",
                                       "Lodestar"};
  for (const char* n : kNames) {
    if (name == n) return true;
  }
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

Status remove_data_folder() {
  const fs::path dir = data_folder();
  std::error_code ec;
  const fs::file_status link_status = fs::symlink_status(dir, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) return destroy_failed(ec);
  if (!fs::exists(link_status)) return {};
  const fs::file_status target_status = fs::status(dir, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) return destroy_failed(ec);
  if (fs::is_symlink(link_status) && !fs::exists(target_status)) return {};  // dangling link
  if (fs::is_directory(target_status) && platform::is_resource_folder(dir)) {
    // The shipped resources live here too: only the vault's own files go.
    return remove_entries(dir, true);
  }
  if (fs::is_symlink(link_status) && fs::is_directory(target_status)) {
    // Removing the link alone would leave every file behind in the folder it points at.
    return remove_entries(dir, false);
  }
  fs::remove_all(dir, ec);
  if (ec) return destroy_failed(ec);
  return {};
}

}  // namespace

std::string trim_passphrase(std::string_view s) {
  if (!is_valid_utf8(s)) {
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && is_ascii_space(s[b])) ++b;
    while (e > b && is_ascii_space(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
  }
  std::size_t b = 0;
  while (b < s.size()) {
    std::size_t len = sequence_length(static_cast<unsigned char>(s[b]));
    if (!is_white_space(decode_at(s, b, len))) break;
    b += len;
  }
  std::size_t e = s.size();
  while (e > b) {
    std::size_t start = e - 1;
    while (start > b && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    if (!is_white_space(decode_at(s, start, e - start))) break;
    e = start;
  }
  return std::string(s.substr(b, e - b));
}

Status create_vault(std::string_view passphrase) {
  if (vault_exists()) return err("Vault already exists on this device");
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
