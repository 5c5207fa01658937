/*
 * Reads and writes the vault record (vault.json) and envelope files in the data folder, and sorts
 * names found there into the program's own entries. vault.json is parsed strictly and always
 * written through an atomic replace. Envelope reads try a fast reader for ASCII-only text and fall
 * back to a UTF-8 check and a full parse. sealed_write and sealed_read run in a fixed order:
 * session key, then vault.json's hex salt (write only), then the cipher, then the file; each
 * failure returns that step's error. own_entry_of and is_memory_file_temp choose which leftover
 * temporary files remove_stale_temp_files_of_vault deletes.
 */
#include "vault/data_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "common/file_id.h"
#include "common/files.h"
#include "common/log.h"
#include "common/strict_json.h"
#include "platform/paths.h"
#include "startup/diagnostics.h"
#include "vault/memory_store.h"
#include "vault/session_key.h"

namespace kw::vault {
namespace {

constexpr const char* kVaultFile = kVaultRecordFile;
// The same text is used for vault.json and for envelopes, after their own "Cannot read {name}: "
// prefix.
constexpr const char* kNotUtf8 = "stream did not contain valid UTF-8";

// The JSON writer refuses text that is not UTF-8 by throwing; that becomes an error text.
template <class F>
Result<std::string> serialize(F&& write) {
  // Only exceptions derived from std::exception are caught; what() becomes the error text, which
  // callers prefix with "Serialize error: ".
  try {
    return write();
  } catch (const std::exception& e) {
    return err(e.what());
  }
}

ordered_json meta_doc(const VaultMeta& meta) {
  ordered_json j = ordered_json::object();
  j["version"] = meta.version;
  j["salt"] = meta.salt;
  j["created_at"] = meta.created_at;
  j["vault_id"] = meta.vault_id;
  return j;
}

// True when `name` is `entry` itself, a damaged copy of it set aside ("{entry}.damaged-..."),
// or the temporary file of an interrupted write of it.
bool belongs_to(std::string_view name, std::string_view entry) {
  constexpr std::string_view kDamaged = ".damaged-";
  // A temporary name is decided only by is_temp_file_of, so it never falls through to the equality
  // or damaged-copy tests.
  if (kw::is_temp_file_name(name)) return kw::is_temp_file_of(name, entry);
  if (name == entry) return true;
  // The strict ">" requires a non-empty suffix: for entry "profile.enc" (11) the name
  // "profile.enc.damaged-" (20 = 11 + 9) is refused, and "profile.enc.damaged-1" (21) is accepted.
  return name.size() > entry.size() + kDamaged.size() && name.starts_with(entry) &&
         name.substr(entry.size()).starts_with(kDamaged);
}

// True for the entries among the program's that are folders (memories, diagnostics).
bool is_program_folder(std::string_view entry) {
  return entry == kMemoriesFolder || entry == startup::diagnostics_dir().filename().string();
}

}  // namespace

std::filesystem::path data_folder() { return kw::platform::data_dir(); }

bool vault_exists() {
  std::error_code ec;
  // A failed check sets ec and counts as no vault instead of throwing.
  return std::filesystem::exists(data_folder() / kVaultFile, ec) && !ec;
}

Result<VaultMeta> read_vault_meta() {
  auto bytes = kw::read_file(data_folder() / kVaultFile);
  if (!bytes.ok()) return err("Cannot read vault.json: " + bytes.error());
  return vault_meta_from_bytes(*bytes);
}

Result<VaultMeta> vault_meta_from_bytes(std::string_view bytes) {
  // UTF-8 is checked before parsing, so such bytes give "Cannot read" rather than "Invalid
  // vault.json".
  if (!is_valid_utf8(bytes)) return err("Cannot read vault.json: " + std::string(kNotUtf8));
  auto doc = parse_strict(bytes);
  if (!doc.ok()) return err("Invalid vault.json: " + doc.error());
  // All four fields are read before the reader's state is checked once, and meta is returned only
  // when that check passes.
  RecordReader r(*doc, "VaultMeta", {"version", "salt", "created_at", "vault_id"});
  VaultMeta meta;
  meta.version = r.u32("version");
  meta.salt = r.str("salt");
  meta.created_at = r.str("created_at");
  meta.vault_id = r.str("vault_id");
  if (!r.ok()) return err("Invalid vault.json: " + r.error());
  return meta;
}

std::string vault_meta_to_json(const VaultMeta& meta) { return to_pretty(meta_doc(meta)); }

Status write_vault_meta(const VaultMeta& meta) {
  auto bytes = serialize([&] { return vault_meta_to_json(meta); });
  if (!bytes.ok()) return err("Serialize error: " + bytes.error());
  Status s = kw::write_file_atomic(data_folder() / kVaultFile, *bytes);
  if (!s.ok()) return err("Write error: " + s.error());
  return {};
}

Result<Envelope> read_envelope(std::string_view name) {
  return envelope_from_bytes(name, kw::read_file(data_folder() / std::string(name)));
}

Result<Envelope> envelope_from_bytes(std::string_view name, const Result<std::string>& bytes) {
  const std::string shown(name);
  if (!bytes.ok()) return err("Cannot read " + shown + ": " + bytes.error());
  // The usual envelope is ASCII, so it needs no check of its UTF-8 first.
  if (auto direct = detail::read_envelope_direct(*bytes)) return std::move(*direct);
  if (!is_valid_utf8(*bytes)) return err("Cannot read " + shown + ": " + std::string(kNotUtf8));
  auto env = detail::read_envelope_full(*bytes);
  if (!env.ok()) return err("Invalid envelope " + shown + ": " + env.error());
  return env;
}

Status write_envelope(std::string_view name, const Envelope& env, Sha256Digest* written) {
  const std::filesystem::path path = data_folder() / std::string(name);
  // Creates the parent folder first, for example "memories" for "memories/{id}.enc".
  Status dirs = kw::create_dirs_private(path.parent_path());
  if (!dirs.ok()) return err("Dir create error: " + dirs.error());
  auto bytes = serialize([&] { return envelope_to_json(env); });
  if (!bytes.ok()) return err("Serialize error: " + bytes.error());
  // Written beside the target and renamed over it: a crash leaves the old file or the new one.
  Status s = kw::write_file_atomic(path, *bytes);
  if (!s.ok()) return err("Write error: " + s.error());
  // The digest covers exactly the bytes that were renamed into place, so it matches sha256_of of a
  // later read of the unchanged file.
  if (written) *written = sha256_of(*bytes);
  return {};
}

Status sealed_write(std::string_view name, std::string_view serialized, Sha256Digest* written) {
  auto key = session_key();
  if (!key.ok()) return err(key.error());
  auto meta = read_vault_meta();
  if (!meta.ok()) return err(meta.error());
  // The salt comes from vault.json at every write, so the envelope always carries the vault's
  // current salt.
  auto salt = hex_decode(meta->salt);
  if (!salt.ok()) return err(salt.error());
  auto env = encrypt_envelope(*key, serialized, *salt);
  if (!env.ok()) return err(env.error());
  return write_envelope(name, *env, written);
}

Result<SealedRead> sealed_read(std::string_view name, bool* read_failed) {
  // Cleared first, so key or decryption failures leave it false; only read_envelope errors set it.
  if (read_failed) *read_failed = false;
  auto key = session_key();
  if (!key.ok()) return err(key.error());
  auto env = read_envelope(name);
  if (!env.ok()) {
    if (read_failed) *read_failed = true;
    return err(env.error());
  }
  auto plain = decrypt_envelope(*key, *env);
  if (!plain.ok()) return err(plain.error());
  return SealedRead{std::move(plain).value()};
}

bool data_file_absent(std::string_view name) {
  struct stat st {};
  const std::filesystem::path path = data_folder() / std::string(name);
  // lstat does not follow links, so a dangling link counts as present; any error other than
  // ENOENT, such as EACCES, also gives false.
  return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

std::string_view own_entry_of(std::string_view name) {
  // A folder is never written through a temporary file.
  const bool temp = kw::is_temp_file_name(name);
  const auto owns = [&](std::string_view e) {
    // "memories" and "diagnostics" are folders, so a temporary name never belongs to them.
    return !(temp && is_program_folder(e)) && belongs_to(name, e);
  };
  // Vault entries are searched first, so they win if a name matched an entry in both lists.
  for (const char* e : kVaultEntries) {
    if (owns(e)) return e;
  }
  for (const char* e : kProgramEntries) {
    if (owns(e)) return e;
  }
  return {};
}

bool is_memory_file_temp(std::string_view name) {
  const auto target = kw::temp_file_target(name);
  if (!target) return false;
  // The store writes "{id}.enc" of a plain id; where the name was cut, what is left of it.
  if (target->name.ends_with(".enc") && is_safe_file_id(memory_id_of_file(target->name))) {
    return true;
  }
  // If the temporary name was shortened, the remaining stem alone must be a plain id.
  return target->maybe_cut && is_safe_file_id(target->name);
}

bool is_program_file_in(std::string_view entry, std::string_view name) {
  if (entry == kMemoriesFolder) {
    // Temporary names in the memories folder are judged only by is_memory_file_temp.
    if (kw::is_temp_file_name(name)) return is_memory_file_temp(name);
    return is_memory_file_entry(name);
  }
  if (entry == startup::diagnostics_dir().filename().string()) {
    for (const auto& file : {startup::session_state_path(), startup::resume_notes_path(),
                             startup::latest_startup_path()}) {
      // belongs_to also accepts damaged copies and temporary files of each diagnostics file.
      if (belongs_to(name, file.filename().string())) return true;
    }
  }
  return false;
}

bool is_vault_entry(std::string_view entry) {
  for (const char* e : kVaultEntries) {
    if (entry == e) return true;
  }
  return false;
}

void remove_stale_temp_files_of_vault() {
  const std::filesystem::path dir = data_folder();
  (void)kw::remove_stale_temp_files(dir,
                                    [](std::string_view n) { return !own_entry_of(n).empty(); });
  (void)kw::remove_stale_temp_files(
      dir / kMemoriesFolder, [](std::string_view n) { return is_memory_file_temp(n); });
}

}  // namespace kw::vault
