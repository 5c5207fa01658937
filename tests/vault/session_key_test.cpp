/*
 * Tests the process-wide session key holder through store_session_key, session_key,
 * clear_session_key and vault_state. Test hooks reset the holder, expose its held bytes and poison
 * its lock. vault_state depends on both a vault.json under the test home's .keepwell folder and a
 * held key. SetUp and TearDown reset the holder, so no key carries over between tests.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "support/test_env.h"
#include "vault/session_key.h"

namespace kw::vault {
namespace {

// Builds a 32-byte key in which every byte equals fill.
VaultKey key_of(std::uint8_t fill) {
  std::uint8_t raw[32];
  std::memset(raw, fill, sizeof raw);
  return VaultKey(raw);
}

bool held_bytes_are(std::uint8_t fill) {
  // Reads the holder's own storage rather than a copy, so a test can see whether clearing
  // overwrites the bytes in place.
  const std::uint8_t* held = held_key_bytes_for_test();
  for (int i = 0; i < 32; ++i) {
    if (held[i] != fill) return false;
  }
  return true;
}

class SessionKey : public ::testing::Test {
 protected:
  void SetUp() override { reset_session_key_for_test(); }
  void TearDown() override { reset_session_key_for_test(); }

  void make_vault_json() {
    std::filesystem::create_directories(test::home_dir() / ".keepwell");
    // An empty JSON object is enough for vault_state to see a vault.
    std::ofstream(test::home_dir() / ".keepwell" / "vault.json") << "{}";
  }
};

TEST_F(SessionKey, StateFollowsVaultFileAndHeldKey) {
  EXPECT_EQ(vault_state(), VaultState::NeedsVault);
  ASSERT_TRUE(store_session_key(key_of(0x11)).ok());
  EXPECT_EQ(vault_state(), VaultState::NeedsVault);  // a key without a vault is no vault
  clear_session_key();

  make_vault_json();
  EXPECT_EQ(vault_state(), VaultState::Locked);
  EXPECT_FALSE(is_unlocked());
  auto locked = session_key();
  ASSERT_FALSE(locked.ok());
  EXPECT_EQ(locked.error(), "Vault is locked");

  ASSERT_TRUE(store_session_key(key_of(0x22)).ok());
  EXPECT_EQ(vault_state(), VaultState::Unlocked);
  EXPECT_TRUE(is_unlocked());
  auto copy = session_key();
  ASSERT_TRUE(copy.ok());
  // session_key hands back a copy whose 32 bytes equal the stored key.
  EXPECT_EQ(std::memcmp(copy->data(), key_of(0x22).data(), 32), 0);
}

TEST_F(SessionKey, ClearingZeroesTheHeldBytesInPlace) {
  make_vault_json();
  ASSERT_TRUE(store_session_key(key_of(0xA5)).ok());
  ASSERT_TRUE(held_bytes_are(0xA5));
  auto copy = session_key();
  clear_session_key();
  EXPECT_TRUE(held_bytes_are(0x00));
  EXPECT_EQ(vault_state(), VaultState::Locked);
  EXPECT_EQ(session_key().error(), "Vault is locked");
  // A copy handed out earlier is the caller's and stays usable until it is dropped.
  ASSERT_TRUE(copy.ok());
  EXPECT_EQ(copy->data()[0], 0xA5);
  clear_session_key();  // clearing twice is harmless
  EXPECT_FALSE(is_unlocked());
}

TEST_F(SessionKey, PoisonedLockReadsAsLockedAndKeepsItsKey) {
  make_vault_json();
  ASSERT_TRUE(store_session_key(key_of(0x5C)).ok());
  // Once poisoned, the holder reads as Locked, every call needing the key fails with Lock
  // poisoned, and clearing leaves the held bytes untouched.
  poison_session_key_for_test();

  EXPECT_FALSE(is_unlocked());
  EXPECT_EQ(vault_state(), VaultState::Locked);
  auto copy = session_key();
  ASSERT_FALSE(copy.ok());
  EXPECT_EQ(copy.error(), "Lock poisoned");
  auto stored = store_session_key(key_of(0x77));
  ASSERT_FALSE(stored.ok());
  EXPECT_EQ(stored.error(), "Lock poisoned");
  clear_session_key();
  EXPECT_TRUE(held_bytes_are(0x5C));  // left as it is
  EXPECT_EQ(session_key().error(), "Lock poisoned");
}

// Taking the lock inside a destructor that runs while another exception unwinds is not a
// holder ending abnormally: it must not poison.
struct UsesKeyWhileUnwinding {
  bool* worked;
  // Runs while the exception thrown below unwinds; it must still get the key.
  ~UsesKeyWhileUnwinding() {
    auto k = session_key();
    *worked = k.ok();
  }
};

TEST_F(SessionKey, OnlyALeavingHolderPoisons) {
  // No vault.json is made here, so the test checks is_unlocked and session_key rather than
  // vault_state.
  ASSERT_TRUE(store_session_key(key_of(0x01)).ok());
  bool worked = false;
  try {
    UsesKeyWhileUnwinding user{&worked};
    throw std::runtime_error("unrelated failure");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(worked);
  EXPECT_TRUE(is_unlocked());
  EXPECT_TRUE(session_key().ok());
}

}  // namespace
}  // namespace kw::vault
