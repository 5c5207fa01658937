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
Status write_envelope(std::string_view name, const Envelope& env);

// Sealed write: key copy, vault record, salt, seal, write. `serialized` is the record's
// compact JSON, already made by the store.
Status sealed_write(std::string_view name, std::string_view serialized);

// Sealed read up to the plaintext bytes: key copy, envelope, open. The store then checks UTF-8
// and parses with its own texts. `*read_failed` is set to true when the error came from
// read_envelope (missing, unreadable or not an Envelope), so a store can treat that its own way.
struct SealedRead {
  Bytes plaintext;
};
Result<SealedRead> sealed_read(std::string_view name, bool* read_failed = nullptr);

// True when nothing at all (not even a dangling link) is at `name` in the data folder.
bool data_file_absent(std::string_view name);

// Removes what interrupted writes left behind in the data folder and the memories folder (see
// remove_stale_temp_files); some hold whole old copies of memories.
void remove_stale_temp_files_of_vault();

}  // namespace kw::vault
