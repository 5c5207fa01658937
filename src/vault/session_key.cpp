#include "vault/session_key.h"

#include <exception>
#include <mutex>
#include <stdexcept>

#include "vault/data_files.h"
#include "vault/memory_cache.h"

namespace kw::vault {
namespace {

struct SessionSlot {
  std::mutex mutex;
  bool poisoned = false;
  bool present = false;
  VaultKey key;  // zeros while absent
};

SessionSlot& slot() {
  static SessionSlot s;
  return s;
}

// Holds the session key's lock. A holder that leaves by an exception (the guard released while
// the stack unwinds past it) poisons the lock, as a holder that ended abnormally. Comparing the
// count of exceptions in flight keeps a guard taken inside a destructor during some other
// unwinding from poisoning when it is released normally.
class SessionGuard {
 public:
  SessionGuard() : lock_(slot().mutex), in_flight_(std::uncaught_exceptions()) {}
  ~SessionGuard() {
    if (std::uncaught_exceptions() > in_flight_) slot().poisoned = true;
  }
  SessionGuard(const SessionGuard&) = delete;
  SessionGuard& operator=(const SessionGuard&) = delete;

  SessionSlot& operator*() { return slot(); }
  SessionSlot* operator->() { return &slot(); }

 private:
  std::unique_lock<std::mutex> lock_;
  int in_flight_;
};

}  // namespace

VaultState vault_state() {
  if (!vault_exists()) return VaultState::NeedsVault;
  return is_unlocked() ? VaultState::Unlocked : VaultState::Locked;
}

bool is_unlocked() {
  SessionGuard g;
  return !g->poisoned && g->present;
}

Result<VaultKey> session_key() {
  SessionGuard g;
  if (g->poisoned) return err("Lock poisoned");
  if (!g->present) return err("Vault is locked");
  return g->key;
}

Status store_session_key(const VaultKey& key) {
  SessionGuard g;
  if (g->poisoned) return err("Lock poisoned");
  g->key = key;
  g->present = true;
  // Memories decrypted under another key must not be shown under this one.
  drop_memory_cache();
  return {};
}

void clear_session_key() {
  SessionGuard g;
  drop_memory_cache();
  if (g->poisoned) return;
  // Overwritten in place before it is marked absent.
  g->key.wipe();
  g->present = false;
}

void poison_session_key_for_test() {
  // Poisoned the way a failing holder poisons it: by unwinding through the guard.
  try {
    SessionGuard g;
    throw std::runtime_error("holder failed while holding the session key");
  } catch (const std::runtime_error&) {
  }
}

void reset_session_key_for_test() {
  std::lock_guard<std::mutex> lock(slot().mutex);
  slot().poisoned = false;
  slot().present = false;
  slot().key.wipe();
  drop_memory_cache();
}

const std::uint8_t* held_key_bytes_for_test() { return slot().key.data(); }

}  // namespace kw::vault
