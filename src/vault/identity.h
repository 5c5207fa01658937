#pragma once
// Vault identity: creating a vault from a passphrase, unlocking it, locking it and destroying
// it. A vault is vault.json with vault_test.enc (the vault id sealed under the vault key) in
// the data folder; it is open while the session key holds the key. Log events carry the target
// "keepwell::vault::identity". The passphrase is never logged, stored or returned in a text.

#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace kw::vault {

inline constexpr char kIdentityLogTarget[] = "keepwell::vault::identity";
inline constexpr char kVaultTestFile[] = "vault_test.enc";

// The files of another vault that the data folder still holds while it has no vault.json
// (vault_test.enc, memory files), as short descriptions; empty when there are none. Creating a
// vault is refused while there are any: it would overwrite the other vault's proof and leave
// its memories unopenable.
std::vector<std::string> other_vault_files();

// Each takes the passphrase as submitted without white space at either end (every character
// with the Unicode White_Space property, kw::trim_white_space). On success the key is held (the vault is unlocked).
// Unlocking also removes what interrupted writes left in the data and memories folders.
Status create_vault(std::string_view passphrase);
Status unlock_vault(std::string_view passphrase);
// Records "Vault locked" while the key is still held, then wipes and drops the key.
void lock_vault();
// Removes the data folder with everything in it, then locks. All or nothing from the owner's
// side: the folder is first moved aside in one rename ("{name}.destroying-{tag}" beside it) and
// only then removed, so a destroy cut short leaves the vault whole or gone, and what is left
// aside is finished by finish_interrupted_destroy. A failure ("Destroy failed: ...") before the
// vault is gone keeps the key and changes nothing; one after it (removing what was moved aside)
// still locks. The shipped resource folder is never removed: where the data folder is the
// resource folder only the vault's own files go, and where the data folder holds it, it stays
// with the folders above it; there the entries are moved into ".destroying-{tag}" inside the
// data folder, vault.json first. Where the data folder is a symbolic link the folder it points
// at goes and an empty one takes its place. Backups (export files) are never removed: one an
// earlier version kept in the data folder stays there.
Status destroy_all();

// Finishes what a destroy that was cut short (a crash, a kill) left aside; called at start and
// before a vault is created. A failure to remove is returned ("Destroy failed: ...") and logged;
// the leftovers stay for the next try.
Status finish_interrupted_destroy();

}  // namespace kw::vault
