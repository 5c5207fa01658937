#pragma once
// The process-wide session key (present means unlocked) and the vault state.

#include <cstdint>

#include "common/result.h"
#include "vault/crypto.h"

namespace kw::vault {

enum class VaultState { NeedsVault = 0, Locked = 1, Unlocked = 2 };

VaultState vault_state();
bool is_unlocked();
// A copy of the key; "Lock poisoned" or "Vault is locked" otherwise.
Result<VaultKey> session_key();
Status store_session_key(const VaultKey& key);
void clear_session_key();

// For tests and the panic path: marks the lock poisoned, as a holder ending abnormally does.
void poison_session_key_for_test();
void reset_session_key_for_test();
// The held key's storage (32 bytes, zeros once cleared), to check that locking wipes it.
const std::uint8_t* held_key_bytes_for_test();

}  // namespace kw::vault
