#pragma once
// Vault identity: creating a vault from a passphrase, unlocking it, locking it and destroying
// it. A vault is vault.json with vault_test.enc (the vault id sealed under the vault key) in
// the data folder; it is open while the session key holds the key. Log events carry the target
// "keepwell::vault::identity". The passphrase is never logged, stored or returned in a text.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace kw::vault {

inline constexpr char kIdentityLogTarget[] = "keepwell::vault::identity";
inline constexpr char kVaultTestFile[] = "vault_test.enc";

// The files of another vault that the data folder still holds while it has no vault.json
// (vault_test.enc, memory files: the "*.enc" files of the memories folder that parse as the
// program's sealed envelope; any other file there is the owner's), named relative to the data
// folder ("vault_test.enc", "memories/m1.enc"); empty when there are none. Creating a vault is
// refused while there are any: it would overwrite the other vault's proof and leave its
// memories unopenable.
std::vector<std::string> other_vault_files();

// How a refused creation names what is in its way, for the gate's message row and the log:
// the data folder, the first of `files` (other_vault_files), and how many there are. The
// folder's path keeps its last kShownPathChars characters (bounded_tail, "…" at its start);
// the file is named whole, as the owner has to find that very file (a file name is at most
// 255 bytes).
inline constexpr std::size_t kOtherVaultFilesNamed = 1;
inline constexpr std::size_t kShownPathChars = 32;
struct OtherVaultFilesText {
  std::string folder;
  std::string files;
  std::string count;
};
OtherVaultFilesText other_vault_files_text(const std::vector<std::string>& files);

// Each takes the passphrase as submitted without white space at either end (every character
// with the Unicode White_Space property, kw::trim_white_space). On success the key is held (the vault is unlocked).
// Unlocking also removes what interrupted writes left in the data and memories folders.
// Creating is refused while other_vault_files finds any; with `in_the_way`, they are put there.
Status create_vault(std::string_view passphrase,
                    std::vector<std::string>* in_the_way = nullptr);
Status unlock_vault(std::string_view passphrase);
// Records "Vault locked" while the key is still held, then wipes and drops the key.
void lock_vault();
// Removes the program's own entries from the data folder (kVaultEntries and kProgramEntries
// with their damaged copies and temporary files), then locks. Nothing else in the data folder
// goes: backups, the shared inbox and the owner's own files stay. Inside the program's folders
// only the files the program writes there go: of the memories folder the vault's memory files
// (every "*.enc" file that other_vault_files would count and that opens under the held key or
// carries the vault's salt, whatever its name and whether it still opens or not, each judged as
// it is removed) and the regular files that are the temporary files of interrupted writes of
// memory files, of the diagnostics folder its files;
// such a folder goes only when it is then empty, and the data folder itself only when it is
// then empty and a plain folder (not a link, not a mount point). Where such a folder is a link
// to a folder of the owner's, the files go from where the link leads and the link stays.
// All or nothing from the owner's side: the destroy makes a folder ".destroying-{16 hex
// digits}" inside the data folder, writes down there the names of the vault's memory files,
// and moves vault.json into it, so that the vault is gone with that one rename; then the rest
// goes, and last the record, the list and that folder, so what a destroy cut short leaves is
// finished by finish_interrupted_destroy. A vault that is locked while its memories folder
// holds sealed files is not destroyed: without the key its memory files cannot be told from the
// owner's. A failure ("Destroy failed: ...") before vault.json is moved keeps the key and
// changes nothing; one after it still locks.
Status destroy_all();

// Finishes what a destroy that was cut short (a crash, a kill) left in the data folder: only a
// folder of the name form above that holds what a destroy writes there at one of its steps is
// the program's leftover: nothing, the list's temporary file, the list, or the list with a
// vault.json that reads as a vault record of the vault whose sealed files (vault_test.enc and
// the encrypted stores), if any are left, are beside it (the record was moved there: the destroy
// began, and the rest of the program's entries goes, of the memories folder only the files the
// list names, each only while it is sealed with the record's salt). An older build's leftover,
// such a record alone, is finished too, but no memory file goes with it. Any other folder stays
// as it is, with a warning. A failure to remove is returned
// ("Destroy failed: ...") and logged; the leftovers stay for the next try.
Status finish_interrupted_destroy();

// What a start does before it uses the data folder, and what creating a vault does first:
// finishes an interrupted destroy (finish_interrupted_destroy), then removes what a creation
// cut short left while there is no vault.json (vault_test.enc, an empty memories folder, the
// temporary files of those writes) when nothing else of a vault is there; beside any memory
// file or other data of a vault they stay (and creating a vault is refused, see
// other_vault_files). The owner's own files in the memories folder count for neither.
void finish_interrupted_changes();

}  // namespace kw::vault
