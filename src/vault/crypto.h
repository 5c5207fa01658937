#pragma once
// Key derivation (Argon2id) and the envelope cipher (AES-256-GCM), with the hex and base64
// codecs the envelope uses. Stateless; nothing here logs.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

struct evp_cipher_ctx_st;

namespace kw::vault {

using Bytes = std::vector<std::uint8_t>;

// The 32-byte vault key. Every copy wipes its bytes when it is destroyed or overwritten.
class VaultKey {
 public:
  static constexpr std::size_t kSize = 32;
  VaultKey();
  explicit VaultKey(const std::uint8_t* bytes);  // copies kSize bytes
  VaultKey(const VaultKey& other);
  VaultKey& operator=(const VaultKey& other);
  ~VaultKey();

  const std::uint8_t* data() const { return bytes_.data(); }
  std::uint8_t* data() { return bytes_.data(); }
  static constexpr std::size_t size() { return kSize; }
  void wipe();

 private:
  std::array<std::uint8_t, kSize> bytes_;
};

// The sizes the envelope is made of: the nonce and the tag GCM adds to the ciphertext, and the
// longest salt a vault key can be derived from.
inline constexpr std::size_t kEnvelopeNonceBytes = 12;
inline constexpr std::size_t kEnvelopeTagBytes = 16;
inline constexpr std::size_t kMaxSaltBytes = 48;

// The size of the compact envelope JSON (envelope_to_json) that seals `plaintext_bytes` bytes
// under a salt of at most kMaxSaltBytes: the three keys with their quotes and separators, the
// salt and the nonce in hex, and the ciphertext with its tag in padded base64 (4 characters for
// every 3 bytes begun). No envelope the program writes for such a plaintext is larger.
constexpr std::uint64_t max_envelope_json_bytes(std::uint64_t plaintext_bytes) {
  constexpr std::uint64_t keys = sizeof(R"({"salt":"","nonce":"","ciphertext":""})") - 1;
  return keys + 2 * kMaxSaltBytes + 2 * kEnvelopeNonceBytes +
         4 * ((plaintext_bytes + kEnvelopeTagBytes + 2) / 3);
}

// The stored form of every encrypted file.
struct Envelope {
  std::string salt;        // lower-case hex of the salt
  std::string nonce;       // lower-case hex of the 12-byte nonce
  std::string ciphertext;  // padded standard base64 of ciphertext + 16-byte tag
};

Result<VaultKey> derive_key(std::string_view passphrase, const Bytes& salt);
// A key of the wrong length is refused with "Cipher init error: ..."; the key is passed as raw
// bytes so that refusal stays reachable.
Result<Envelope> encrypt_envelope(const std::uint8_t* key, std::size_t key_len,
                                  std::string_view plaintext, const Bytes& salt);
Result<Envelope> encrypt_envelope(const VaultKey& key, std::string_view plaintext,
                                  const Bytes& salt);
Result<Bytes> decrypt_envelope(const std::uint8_t* key, std::size_t key_len, const Envelope& env);
Result<Bytes> decrypt_envelope(const VaultKey& key, const Envelope& env);

// Opens many envelopes with one cipher context, set up once and keyed afresh for each; each
// open gives what decrypt_envelope gives. The context (and the key schedule in it) is wiped
// when the opener goes.
class EnvelopeOpener {
 public:
  EnvelopeOpener();
  EnvelopeOpener(const EnvelopeOpener&) = delete;
  EnvelopeOpener& operator=(const EnvelopeOpener&) = delete;
  ~EnvelopeOpener();

  Result<Bytes> open(const std::uint8_t* key, std::size_t key_len, const Envelope& env);
  Result<Bytes> open(const VaultKey& key, const Envelope& env);

 private:
  evp_cipher_ctx_st* ctx_ = nullptr;
  bool cipher_set_ = false;
};

// The SHA-256 of some bytes. Two reads of a file gave the same bytes exactly when their digests
// are equal: the stores keep it to tell whether a file still holds what was read from it.
using Sha256Digest = std::array<std::uint8_t, 32>;
Sha256Digest sha256_of(std::string_view bytes);

std::string hex_encode(const std::uint8_t* data, std::size_t len);
std::string hex_encode(const Bytes& data);
Result<Bytes> hex_decode(std::string_view text);

// Padded standard base64. The decoder drops line feeds and carriage returns, counts "=" as zero
// wherever it stands, and fails with "Invalid base64 length" or "Invalid base64 char: {c}".
std::string base64_encode(const std::uint8_t* data, std::size_t len);
Result<Bytes> base64_decode(std::string_view text);

// Envelope JSON: compact, keys "salt", "nonce", "ciphertext" in that order. Throws the JSON
// writer's exception on text that is not UTF-8 (write_envelope turns it into an error).
std::string envelope_to_json(const Envelope& env);
// Strict read of one Envelope (object or three-element array form); the error is the JSON
// reader's message.
Result<Envelope> envelope_from_json(std::string_view text);

// The raw Argon2id call under derive_key, open for known-answer checks with a secret and
// associated data. Writes `out_len` bytes to `out`; the error is the function's own message.
namespace detail {
// The two readers behind envelope_from_json. Every envelope file is read on the first listing
// after unlocking, so the form the program writes (one object of the three keys, each a plain
// string of ASCII characters, white space anywhere between tokens) is read directly; anything
// else goes to the full strict reader, which alone gives errors.
// The envelope when `text` is of that form (the full reader then gives the same); nothing
// otherwise.
std::optional<Envelope> read_envelope_direct(std::string_view text);
// The full strict reader: the strict JSON document, then the record's fields.
Result<Envelope> read_envelope_full(std::string_view text);

struct Argon2Params {
  std::uint32_t memory_kib;
  std::uint32_t passes;
  std::uint32_t lanes;
};
inline constexpr Argon2Params kVaultArgon2{19456, 2, 1};
Status argon2id(const Argon2Params& params, std::string_view password,
                const std::uint8_t* salt, std::size_t salt_len, std::string_view secret,
                std::string_view associated, std::uint8_t* out, std::size_t out_len);
}  // namespace detail

}  // namespace kw::vault
