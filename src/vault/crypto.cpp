/*
 * Provides the vault's encodings and cryptography: hex and base64 codecs, Argon2id key derivation,
 * and AES-256-GCM sealing of text into an Envelope of hex salt, hex nonce and base64 ciphertext
 * followed by its tag. Sealing draws a fresh random nonce on each call and feeds EVP in slices
 * because its lengths are int. Opening decodes the nonce and ciphertext, decrypts in place, checks
 * the tag and wipes the buffer on failure, so callers see either authenticated plaintext or
 * "authentication failed". EnvelopeOpener keeps one cipher context across its opens;
 * decrypt_envelope makes a new opener per call. Envelope JSON is read first by a fast scanner for
 * the plain three-string form, falling back to the strict JSON reader for anything else.
 */
#include "vault/crypto.h"

#include <argon2.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <climits>
#include <cstring>
#include <limits>
#include <memory>

#include "common/random.h"
#include "common/strict_json.h"

namespace kw::vault {
namespace {

constexpr std::size_t kNonceSize = kEnvelopeNonceBytes;
constexpr std::size_t kTagSize = kEnvelopeTagBytes;
// The GCM bound on one message.
constexpr std::uint64_t kMaxPlaintext = std::uint64_t{1} << 36;
// EVP takes int lengths; large buffers go through in slices of this size.
constexpr std::size_t kEvpSlice = std::size_t{1} << 30;

// ---- hex ------------------------------------------------------------------------------------

constexpr char kHexDigits[] = "0123456789abcdef";

// Accepts upper and lower case; -1 marks any other byte.
constexpr int hex_value(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// ---- base64 ---------------------------------------------------------------------------------

constexpr char kB64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::uint8_t kB64Pad = 0x40;  // "=": counts as zero, suppresses output bytes
constexpr std::uint8_t kB64Bad = 0x80;  // not a base64 character

// The value of one base64 character: 0..63, kB64Pad for "=", kB64Bad for anything else.
constexpr std::uint8_t b64_char_value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<std::uint8_t>(c - 'A');
  if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(c - 'a' + 26);
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0' + 52);
  if (c == '+') return 62;
  if (c == '/') return 63;
  if (c == '=') return kB64Pad;
  return kB64Bad;
}

// Built at compile time: one entry per byte value, so decoding never branches on the character.
struct B64Table {
  std::uint8_t v[256];
  constexpr B64Table() : v{} {
    for (int i = 0; i < 256; ++i) v[i] = b64_char_value(static_cast<unsigned char>(i));
  }
};
constexpr B64Table kB64Table;

// Decoding tables: the character's value already shifted to its place in the 24-bit group,
// one table per place. "=" and bad characters set bit 24, so a whole group is checked by one
// test of the four values joined.
constexpr std::uint32_t kB64Odd = 1u << 24;
struct B64ShiftTables {
  std::uint32_t t[4][256];
  constexpr B64ShiftTables() : t{} {
    for (int place = 0; place < 4; ++place) {
      for (int i = 0; i < 256; ++i) {
        const std::uint8_t v = b64_char_value(static_cast<unsigned char>(i));
        // For example "B" (value 1) at place 1 is shifted by 12 to 0x1000; place 0 shifts by 18,
        // place 3 by 0. kB64Odd is bit 24, just above the 24 value bits, so no valid group can set
        // it.
        t[place][i] = (v & (kB64Pad | kB64Bad)) ? kB64Odd
                                               : std::uint32_t{v} << (6 * (3 - place));
      }
    }
  }
};
constexpr B64ShiftTables kB64Shift;

// Encoding table: the two characters of every 12-bit value.
struct B64PairTable {
  // For example i = 65 gives "BB": 65 >> 6 is 1 and 65 & 63 is 1.
  char p[4096][2];
  constexpr B64PairTable() : p{} {
    for (int i = 0; i < 4096; ++i) {
      p[i][0] = kB64Alphabet[i >> 6];
      p[i][1] = kB64Alphabet[i & 63];
    }
  }
};
constexpr B64PairTable kB64Pairs;

// A byte shown as the character whose code point is the byte's value, in UTF-8.
std::string byte_as_char(unsigned char b) {
  std::string s;
  if (b < 0x80) {
    s.push_back(static_cast<char>(b));
  } else {
    s.push_back(static_cast<char>(0xC0 | (b >> 6)));
    s.push_back(static_cast<char>(0x80 | (b & 0x3F)));
  }
  return s;
}

// Decodes text that holds no line breaks. Full groups are decoded in order, so the first bad
// character wins over a short last group.
Status decode_b64_groups(std::string_view text, Bytes& out) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  // The last one to three characters of a text whose length is not a multiple of four are never
  // decoded; the length check comes after the full groups.
  const std::size_t groups = text.size() / 4;
  // Sized for full groups of three bytes; each "=" makes the group write one byte less, and the
  // final resize trims the rest.
  out.resize(groups * 3);
  std::uint8_t* o = out.data();
  const std::uint8_t* t = kB64Table.v;
  const auto& sh = kB64Shift.t;
  for (std::size_t g = 0; g < groups; ++g, s += 4) {
    const std::uint32_t v = sh[0][s[0]] | sh[1][s[1]] | sh[2][s[2]] | sh[3][s[3]];
    // Fast path: four lookups joined, three bytes written, no per-character branching.
    if ((v & kB64Odd) == 0) {
      o[0] = static_cast<std::uint8_t>(v >> 16);
      o[1] = static_cast<std::uint8_t>(v >> 8);
      o[2] = static_cast<std::uint8_t>(v);
      o += 3;
      continue;
    }
    // A group holding "=" or a bad character.
    const std::uint8_t a = t[s[0]], b = t[s[1]], c = t[s[2]], d = t[s[3]];
    const std::uint8_t vals[4] = {a, b, c, d};
    std::uint32_t w = 0;
    for (int k = 0; k < 4; ++k) {
      if (vals[k] & kB64Bad) return err("Invalid base64 char: " + byte_as_char(s[k]));
      // A pad counts as six zero bits, so the group still has its full 24 bits.
      w = (w << 6) | (vals[k] & kB64Pad ? 0u : vals[k]);
    }
    *o++ = static_cast<std::uint8_t>(w >> 16);
    // For example "QQ==" gives w = 0x410000 and writes only the byte 0x41.
    if (c != kB64Pad) *o++ = static_cast<std::uint8_t>(w >> 8);
    if (d != kB64Pad) *o++ = static_cast<std::uint8_t>(w);
  }
  if (text.size() % 4 != 0) return err("Invalid base64 length");
  out.resize(static_cast<std::size_t>(o - out.data()));
  return {};
}

// ---- OpenSSL --------------------------------------------------------------------------------

std::string openssl_error(const char* fallback) {
  // Takes the newest queued error and clears the queue so an old error never shows up in a later
  // message; with none queued the fallback is used.
  unsigned long code = ERR_peek_last_error();
  ERR_clear_error();
  if (code == 0) return fallback;
  char buf[256];
  ERR_error_string_n(code, buf, sizeof buf);
  return buf;
}

// Lets CipherCtx free the context on every return path.
struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

// Fetched once: the implicit fetch behind EVP_aes_256_gcm() costs a lookup on every init.
const EVP_CIPHER* aes_256_gcm() {
  // A function-local static is set up once even with several threads; if the fetch fails, the
  // built-in cipher is used every time.
  static EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
  return cipher ? cipher : EVP_aes_256_gcm();
}

constexpr const char* kAuthFailed = "authentication failed";

}  // namespace

// ---- VaultKey -------------------------------------------------------------------------------

VaultKey::VaultKey() { bytes_.fill(0); }

// bytes must point to at least kSize readable bytes.
VaultKey::VaultKey(const std::uint8_t* bytes) { std::memcpy(bytes_.data(), bytes, kSize); }

VaultKey::VaultKey(const VaultKey& other) : bytes_(other.bytes_) {}

VaultKey& VaultKey::operator=(const VaultKey& other) {
  if (this != &other) bytes_ = other.bytes_;
  return *this;
}

// The key is wiped whenever a VaultKey goes away, copies included.
VaultKey::~VaultKey() { wipe(); }

// OPENSSL_cleanse is used so the wipe is not removed as a dead store.
void VaultKey::wipe() { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }

// ---- digest ---------------------------------------------------------------------------------

Sha256Digest sha256_of(std::string_view bytes) {
  Sha256Digest digest{};
  unsigned int size = 0;
  // SHA-256 fills all 32 bytes of the digest; size receives that count.
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha256(), nullptr);
  return digest;
}

// ---- hex ------------------------------------------------------------------------------------

std::string hex_encode(const std::uint8_t* data, std::size_t len) {
  // Two lowercase digits per byte, high nibble first: 0x3C gives "3c".
  std::string out(len * 2, '\0');
  for (std::size_t i = 0; i < len; ++i) {
    out[2 * i] = kHexDigits[data[i] >> 4];
    out[2 * i + 1] = kHexDigits[data[i] & 0x0F];
  }
  return out;
}

std::string hex_encode(const Bytes& data) { return hex_encode(data.data(), data.size()); }

Result<Bytes> hex_decode(std::string_view text) {
  // Odd lengths are rejected before any digit is read; an empty text gives empty bytes.
  if (text.size() % 2 != 0) return err("Odd hex length");
  Bytes out(text.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const int hi = hex_value(static_cast<unsigned char>(text[2 * i]));
    const int lo = hex_value(static_cast<unsigned char>(text[2 * i + 1]));
    if (hi < 0 || lo < 0) return err("Hex error: invalid digit found in string");
    out[i] = static_cast<std::uint8_t>((hi << 4) | lo);
  }
  return out;
}

// ---- base64 ---------------------------------------------------------------------------------

std::string base64_encode(const std::uint8_t* data, std::size_t len) {
  // Four characters per started group of three bytes: 4 bytes give 8 characters, the second group
  // ending in "==".
  std::string out((len + 2) / 3 * 4, '\0');
  char* o = out.data();
  std::size_t i = 0;
  for (; i + 3 <= len; i += 3, o += 4) {
    const std::uint32_t v = (std::uint32_t{data[i]} << 16) | (std::uint32_t{data[i + 1]} << 8) |
                            data[i + 2];
    // The top and bottom 12 bits of the 24-bit group each map to a ready pair of characters.
    std::memcpy(o, kB64Pairs.p[v >> 12], 2);
    std::memcpy(o + 2, kB64Pairs.p[v & 0xFFF], 2);
  }
  const std::size_t rest = len - i;
  if (rest == 1) {
    // One leftover byte: 0x41 gives "QQ==".
    const std::uint32_t v = std::uint32_t{data[i]} << 16;
    o[0] = kB64Alphabet[v >> 18];
    o[1] = kB64Alphabet[(v >> 12) & 63];
    o[2] = '=';
    o[3] = '=';
  } else if (rest == 2) {
    // Two leftover bytes give three characters and one "=".
    const std::uint32_t v = (std::uint32_t{data[i]} << 16) | (std::uint32_t{data[i + 1]} << 8);
    o[0] = kB64Alphabet[v >> 18];
    o[1] = kB64Alphabet[(v >> 12) & 63];
    o[2] = kB64Alphabet[(v >> 6) & 63];
    o[3] = '=';
  }
  return out;
}

Result<Bytes> base64_decode(std::string_view text) {
  Bytes out;
  // Line breaks are dropped before the text is cut into groups of four.
  if (std::memchr(text.data(), '\n', text.size()) || std::memchr(text.data(), '\r', text.size())) {
    std::string joined;
    joined.reserve(text.size());
    for (char c : text) {
      if (c != '\n' && c != '\r') joined.push_back(c);
    }
    Status s = decode_b64_groups(joined, out);
    if (!s.ok()) return err(s.error());
    return out;
  }
  Status s = decode_b64_groups(text, out);
  if (!s.ok()) return err(s.error());
  return out;
}

// ---- key derivation -------------------------------------------------------------------------

namespace detail {

Status argon2id(const Argon2Params& params, std::string_view password, const std::uint8_t* salt,
                std::size_t salt_len, std::string_view secret, std::string_view associated,
                std::uint8_t* out, std::size_t out_len) {
  // libargon2 takes 32-bit lengths; larger inputs are refused with its own messages before the
  // casts below could cut them.
  constexpr std::size_t kMax = std::numeric_limits<std::uint32_t>::max();
  if (password.size() > kMax) return err(argon2_error_message(ARGON2_PWD_TOO_LONG));
  if (salt_len > kMax) return err(argon2_error_message(ARGON2_SALT_TOO_LONG));
  if (secret.size() > kMax) return err(argon2_error_message(ARGON2_SECRET_TOO_LONG));
  if (associated.size() > kMax) return err(argon2_error_message(ARGON2_AD_TOO_LONG));
  if (out_len > kMax) return err(argon2_error_message(ARGON2_OUTPUT_TOO_LONG));

  // libargon2 takes non-const pointers; with no clearing flags set it only reads the inputs.
  auto bytes = [](std::string_view v) {
    return const_cast<std::uint8_t*>(reinterpret_cast<const std::uint8_t*>(v.data()));
  };
  argon2_context ctx{};
  ctx.out = out;
  ctx.outlen = static_cast<std::uint32_t>(out_len);
  ctx.pwd = bytes(password);
  ctx.pwdlen = static_cast<std::uint32_t>(password.size());
  ctx.salt = const_cast<std::uint8_t*>(salt);
  ctx.saltlen = static_cast<std::uint32_t>(salt_len);
  // An empty secret or associated data is passed as a null pointer with length 0.
  ctx.secret = secret.empty() ? nullptr : bytes(secret);
  ctx.secretlen = static_cast<std::uint32_t>(secret.size());
  ctx.ad = associated.empty() ? nullptr : bytes(associated);
  ctx.adlen = static_cast<std::uint32_t>(associated.size());
  ctx.t_cost = params.passes;
  ctx.m_cost = params.memory_kib;
  ctx.lanes = params.lanes;
  // One thread per lane.
  ctx.threads = params.lanes;
  ctx.version = ARGON2_VERSION_13;
  ctx.allocate_cbk = nullptr;
  ctx.free_cbk = nullptr;
  ctx.flags = ARGON2_DEFAULT_FLAGS;
  const int rc = argon2_ctx(&ctx, Argon2_id);
  if (rc != ARGON2_OK) return err(argon2_error_message(rc));
  return {};
}

}  // namespace detail

Result<VaultKey> derive_key(std::string_view passphrase, const Bytes& salt) {
  // The salt goes through its password-hash text form (unpadded base64, 4 to 64 characters)
  // and back; for the vault's 16-byte salt that gives the same bytes.
  if (salt.size() < 3) return err("Salt encoding error: salt too short (at least 3 bytes)");
  if (salt.size() > kMaxSaltBytes) {
    return err("Salt encoding error: salt too long (at most " + std::to_string(kMaxSaltBytes) +
               " bytes)");
  }
  std::string salt_text = base64_encode(salt.data(), salt.size());
  while (!salt_text.empty() && salt_text.back() == '=') salt_text.pop_back();
  std::string padded = salt_text;
  // Restores the padding: 22 characters take two "=", 24 take none. A 16-byte salt gives 24
  // characters, 22 after stripping, and decodes back to the same 16 bytes.
  padded.append((4 - padded.size() % 4) % 4, '=');
  auto argon_salt = base64_decode(padded);
  if (!argon_salt.ok()) return err("Salt encoding error: " + argon_salt.error());

  // The output is exactly the key's 32 bytes, so it can never come out shorter.
  static_assert(VaultKey::kSize == 32);
  VaultKey key;
  // No secret and no associated data; the parameters are the fixed kVaultArgon2 set.
  Status s = detail::argon2id(detail::kVaultArgon2, passphrase, argon_salt->data(),
                              argon_salt->size(), {}, {}, key.data(), key.size());
  if (!s.ok()) return err("Key derivation error: " + s.error());
  return key;
}

// ---- sealing and opening --------------------------------------------------------------------

Result<Envelope> encrypt_envelope(const std::uint8_t* key, std::size_t key_len,
                                  std::string_view plaintext, const Bytes& salt) {
  // AES-256 needs exactly 32 key bytes; any other length is refused before a context is made.
  if (key_len != VaultKey::kSize) {
    return err("Cipher init error: invalid key length " + std::to_string(key_len) +
               ", expected 32");
  }
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return err("Cipher init error: " + openssl_error("cannot create cipher context"));

  std::uint8_t nonce[kNonceSize];
  // Never seal with a predictable nonce.
  if (!kw::random_bytes(nonce).ok()) return err("Encryption error: random source failure");

  const std::size_t n = plaintext.size();
  if (n > kMaxPlaintext) return err("Encryption error: plaintext too long");

  if (EVP_EncryptInit_ex(ctx.get(), aes_256_gcm(), nullptr, key, nonce) != 1) {
    return err("Cipher init error: " + openssl_error("cipher setup failed"));
  }
  // Ciphertext first, then the tag; GCM writes as many bytes as it reads, so each slice lands at
  // sealed + done.
  Bytes sealed(n + kTagSize);
  const auto* in = reinterpret_cast<const std::uint8_t*>(plaintext.data());
  std::size_t done = 0;
  while (done < n) {
    const std::size_t step = std::min(kEvpSlice, n - done);
    int outl = 0;
    if (EVP_EncryptUpdate(ctx.get(), sealed.data() + done, &outl, in + done,
                          static_cast<int>(step)) != 1) {
      return err("Encryption error: " + openssl_error("encryption failed"));
    }
    done += step;
  }
  int fin = 0;
  // Final adds no ciphertext bytes for GCM; the tag is then copied into the space after the
  // ciphertext.
  if (EVP_EncryptFinal_ex(ctx.get(), sealed.data() + n, &fin) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, sealed.data() + n) != 1) {
    return err("Encryption error: " + openssl_error("encryption failed"));
  }

  Envelope env;
  // The salt takes no part in the cipher here; it is carried in the envelope as hex.
  env.salt = hex_encode(salt);
  env.nonce = hex_encode(nonce, kNonceSize);
  env.ciphertext = base64_encode(sealed.data(), sealed.size());
  return env;
}

Result<Envelope> encrypt_envelope(const VaultKey& key, std::string_view plaintext,
                                  const Bytes& salt) {
  return encrypt_envelope(key.data(), key.size(), plaintext, salt);
}

EnvelopeOpener::EnvelopeOpener() = default;

EnvelopeOpener::~EnvelopeOpener() { EVP_CIPHER_CTX_free(ctx_); }

Result<Bytes> EnvelopeOpener::open(const std::uint8_t* key, std::size_t key_len,
                                   const Envelope& env) {
  // Checks run in order: key length, nonce hex and length, ciphertext base64, then size bounds.
  if (key_len != VaultKey::kSize) {
    return err("Cipher init error: invalid key length " + std::to_string(key_len) +
               ", expected 32");
  }
  auto nonce = hex_decode(env.nonce);
  if (!nonce.ok()) return err("Nonce decode error: " + nonce.error());
  if (nonce->size() != kNonceSize) {
    return err("Nonce decode error: invalid nonce length " + std::to_string(nonce->size()) +
               " bytes, expected 12");
  }
  auto data = base64_decode(env.ciphertext);
  if (!data.ok()) return err("Ciphertext decode error: " + data.error());
  Bytes& buf = *data;
  // A buffer too short to hold a tag or longer than the GCM bound is reported as an authentication
  // failure without decrypting.
  if (buf.size() < kTagSize || buf.size() > kMaxPlaintext + kTagSize) {
    return err(std::string("Decryption error: ") + kAuthFailed);
  }

  if (ctx_ == nullptr) {
    ctx_ = EVP_CIPHER_CTX_new();
    if (ctx_ == nullptr) {
      return err("Cipher init error: " + openssl_error("cannot create cipher context"));
    }
  }
  // The cipher is given once; later envelopes only set the key and nonce, which keeps the
  // context's cipher state instead of making it anew.
  if (EVP_DecryptInit_ex(ctx_, cipher_set_ ? nullptr : aes_256_gcm(), nullptr, key,
                         nonce->data()) != 1) {
    // Cleared so the next open gives the cipher again instead of relying on a half-set context.
    cipher_set_ = false;
    return err("Cipher init error: " + openssl_error("cipher setup failed"));
  }
  cipher_set_ = true;
  const std::size_t n = buf.size() - kTagSize;
  // Opened in place: the plaintext takes the ciphertext's bytes, the tag stays behind them.
  std::size_t done = 0;
  bool ok = true;
  // Stops at the first failed update; the tag check below is then skipped because ok is false.
  while (ok && done < n) {
    const std::size_t step = std::min(kEvpSlice, n - done);
    int outl = 0;
    ok = EVP_DecryptUpdate(ctx_, buf.data() + done, &outl, buf.data() + done,
                           static_cast<int>(step)) == 1;
    done += step;
  }
  int fin = 0;
  // GCM needs the expected tag set before Final, which verifies it.
  ok = ok && EVP_CIPHER_CTX_ctrl(ctx_, EVP_CTRL_GCM_SET_TAG, kTagSize, buf.data() + n) == 1 &&
       EVP_DecryptFinal_ex(ctx_, buf.data() + n, &fin) == 1;
  if (!ok) {
    // Cleared so this failure never shows up in a later openssl_error message.
    ERR_clear_error();
    // Unauthenticated plaintext never leaves this function.
    OPENSSL_cleanse(buf.data(), buf.size());
    return err(std::string("Decryption error: ") + kAuthFailed);
  }
  // Drops the tag, leaving only the plaintext.
  buf.resize(n);
  return std::move(data).value();
}

Result<Bytes> EnvelopeOpener::open(const VaultKey& key, const Envelope& env) {
  return open(key.data(), key.size(), env);
}

Result<Bytes> decrypt_envelope(const std::uint8_t* key, std::size_t key_len, const Envelope& env) {
  // A fresh opener per call; its context is freed when it goes out of scope.
  EnvelopeOpener opener;
  return opener.open(key, key_len, env);
}

Result<Bytes> decrypt_envelope(const VaultKey& key, const Envelope& env) {
  return decrypt_envelope(key.data(), key.size(), env);
}

// ---- envelope JSON --------------------------------------------------------------------------

std::string envelope_to_json(const Envelope& env) {
  // Written compactly with the keys in the order salt, nonce, ciphertext.
  ordered_json j = ordered_json::object();
  j["salt"] = env.salt;
  j["nonce"] = env.nonce;
  j["ciphertext"] = env.ciphertext;
  return to_compact(j);
}

namespace detail {
namespace {

// The four characters JSON allows as white space.
bool json_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// A string of printable ASCII without quotes to undo or escapes; false otherwise.
bool plain_string(std::string_view text, std::size_t& at, std::string_view& out) {
  if (at >= text.size() || text[at] != '"') return false;
  const std::size_t start = ++at;
  for (; at < text.size(); ++at) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c == '"') {
      out = text.substr(start, at - start);
      ++at;
      return true;
    }
    if (c < 0x20 || c >= 0x7F || c == '\\') return false;
  }
  return false;
}

void skip_space(std::string_view text, std::size_t& at) {
  while (at < text.size() && json_space(text[at])) ++at;
}

}  // namespace

// Accepts only an object of exactly the three keys, in any order, each once, with plain string
// values and nothing after; for example {"salt":"ab","nonce":"cd","ciphertext":"QQ=="}. Anything
// else gives nullopt so the strict reader can decide.
std::optional<Envelope> read_envelope_direct(std::string_view text) {
  std::size_t at = 0;
  skip_space(text, at);
  if (at >= text.size() || text[at] != '{') return std::nullopt;
  ++at;
  Envelope env;
  bool seen[3] = {false, false, false};
  for (int field = 0; field < 3; ++field) {
    std::string_view key;
    std::string_view value;
    skip_space(text, at);
    if (!plain_string(text, at, key)) return std::nullopt;
    skip_space(text, at);
    if (at >= text.size() || text[at] != ':') return std::nullopt;
    ++at;
    skip_space(text, at);
    if (!plain_string(text, at, value)) return std::nullopt;
    int index = -1;
    std::string* target = nullptr;
    if (key == "salt") {
      index = 0;
      target = &env.salt;
    } else if (key == "nonce") {
      index = 1;
      target = &env.nonce;
    } else if (key == "ciphertext") {
      index = 2;
      target = &env.ciphertext;
    }
    // Other keys and keys given twice are the full reader's to judge.
    if (index < 0 || seen[index]) return std::nullopt;
    seen[index] = true;
    target->assign(value);
    skip_space(text, at);
    if (at >= text.size()) return std::nullopt;
    const char next = text[at++];
    // A comma after the first two fields and "}" after the third; a fourth key or a trailing comma
    // fails.
    if (next != (field < 2 ? ',' : '}')) return std::nullopt;
  }
  skip_space(text, at);
  // Any non-space text after the object is refused.
  if (at != text.size()) return std::nullopt;
  return env;
}

Result<Envelope> read_envelope_full(std::string_view text) {
  auto doc = parse_strict(text);
  if (!doc.ok()) return err(doc.error());
  // The record reader is given the three field names an envelope may hold.
  RecordReader r(*doc, "Envelope", {"salt", "nonce", "ciphertext"});
  Envelope env;
  env.salt = r.str("salt");
  env.nonce = r.str("nonce");
  env.ciphertext = r.str("ciphertext");
  if (!r.ok()) return err(r.error());
  return env;
}

}  // namespace detail

Result<Envelope> envelope_from_json(std::string_view text) {
  // nullopt from the fast reader is not an error: only the strict reader's result is reported.
  if (auto direct = detail::read_envelope_direct(text)) return std::move(*direct);
  return detail::read_envelope_full(text);
}

}  // namespace kw::vault
