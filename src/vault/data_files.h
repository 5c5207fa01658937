#pragma once
// The data folder's files: the vault record (vault.json), envelope files, and the sealed read
// and write sequences every encrypted store uses.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/result.h"
#include "vault/crypto.h"

namespace kw::vault {

struct VaultMeta {
  std::uint32_t version = 1;
  std::string salt;
  std::string created_at;
  std::string vault_id;
};

// The data folder, worked out afresh at every call.
std::filesystem::path data_folder();

bool vault_exists();
Result<VaultMeta> read_vault_meta();
// The strict read of a vault record from the bytes of a vault.json, as read_vault_meta makes
// it: "Cannot read vault.json: " for bytes that are not UTF-8, "Invalid vault.json: " and the
// reader's message for anything that is not a vault record.
Result<VaultMeta> vault_meta_from_bytes(std::string_view bytes);
// Pretty vault.json, keys in the order version, salt, created_at, vault_id. Throws the JSON
// writer's exception on text that is not UTF-8 (write_vault_meta turns it into an error).
std::string vault_meta_to_json(const VaultMeta& meta);
// Writes vault.json (atomically, 0600) into the data folder, which must exist:
// "Serialize error: " or "Write error: " and the cause.
Status write_vault_meta(const VaultMeta& meta);

// `name` is relative to the data folder ("profile.enc", "memories/{id}.enc").
Result<Envelope> read_envelope(std::string_view name);
// What read_envelope gives for `name` once the file's bytes (or the error of reading them)
// are in hand.
Result<Envelope> envelope_from_bytes(std::string_view name, const Result<std::string>& bytes);
// With `written`, the digest of the bytes written is put there once they are in place.
Status write_envelope(std::string_view name, const Envelope& env, Sha256Digest* written = nullptr);

// Sealed write: key copy, vault record, salt, seal, write. `serialized` is the record's
// compact JSON, already made by the store; `written` as for write_envelope.
Status sealed_write(std::string_view name, std::string_view serialized,
                    Sha256Digest* written = nullptr);

// Sealed read up to the plaintext bytes: key copy, envelope, open. The store then checks UTF-8
// and parses with its own texts. `*read_failed` is set to true when the error came from
// read_envelope (missing, unreadable or not an Envelope), so a store can treat that its own way.
struct SealedRead {
  Bytes plaintext;
};
Result<SealedRead> sealed_read(std::string_view name, bool* read_failed = nullptr);

// The entries this program writes in the data folder, by name: the vault's own (its record,
// its proof, the memories folder, the encrypted stores) and the plain files of the rest of the
// program (language setting, feedback, diagnostics, updater settings). Destroying the vault
// removes these, inside the folders among them only the files the program writes there
// (is_program_file_in; of the memories folder only the vault's own memory files, those sealed
// by the vault), and nothing else: backups, the shared inbox and whatever the owner
// keeps there are not among them.
inline constexpr const char* kVaultRecordFile = "vault.json";
inline constexpr const char* kVaultEntries[] = {"vault.json",  "vault_test.enc", "memories",
                                                "profile.enc", "activity.enc",   "sharing.enc"};
inline constexpr const char* kProgramEntries[] = {"runtime_settings.json", "feedback.json",
                                                  "diagnostics", "updater.json"};

// The name of one of those entries that `name` is or belongs to: the entry itself, a damaged
// copy of it set aside ("{entry}.damaged-..."), or, for an entry that is a file, the temporary
// file of an interrupted write of it; empty for any other name.
std::string_view own_entry_of(std::string_view name);
// True for the temporary file of an interrupted write of a memory file of the memories folder:
// ".{id}.enc.tmp-{16 hex digits}" of a plain id (the name cut short as temp_file_name cuts it).
bool is_memory_file_temp(std::string_view name);
// True when `name`, inside the program's folder `entry` of the data folder, may be a file the
// program writes there: in the memories folder a memory file's name (is_memory_file_entry; a
// file under such a name is the vault's only when it is sealed by it) or the temporary file of
// an interrupted write of a memory file (is_memory_file_temp); in the diagnostics folder one of
// the diagnostics files, a damaged copy of one set aside, or the temporary file of a write of
// one. False for any other name and in any other folder: those are not the program's to remove.
// A temporary file is the program's only while it is a regular file.
bool is_program_file_in(std::string_view entry, std::string_view name);
// True when `entry` (as own_entry_of gives it) is one of kVaultEntries.
bool is_vault_entry(std::string_view entry);

// True when nothing at all (not even a dangling link) is at `name` in the data folder.
bool data_file_absent(std::string_view name);

// Removes what interrupted writes of the program's files left behind in the data folder and
// the memories folder (see remove_stale_temp_files): regular files that are the temporary files
// of the program's own files (own_entry_of) and of memory files (is_memory_file_temp); some
// hold whole old copies of memories. Anything else named like a temporary file stays.
void remove_stale_temp_files_of_vault();

}  // namespace kw::vault
