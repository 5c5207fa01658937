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
// Removes the data folder with everything in it, then locks. A failure ("Destroy failed: ...")
// keeps the key; what was removed before it stays removed. The shipped resource folder is never
// removed: where the data folder is the resource folder only the vault's own files go, and
// where the data folder holds it, it stays with the folders above it. Where the data folder is
// a symbolic link the folder it points at is emptied and the link stays.
Status destroy_all();

}  // namespace kw::vault
