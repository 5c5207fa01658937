/*
 * Checks the Ed25519 trailer of a signed release with OpenSSL. parse_ed25519_public_key turns a
 * PEM block or 64 hex digits into the raw 32 key bytes. verify_signed_bytes splits the input into
 * payload, signature and magic, rebuilds an OpenSSL key from the raw bytes and runs a one-shot
 * verify. verify_signed_file reads the file and hands the bytes over. The deleters let unique_ptr
 * free each OpenSSL object on every return path.
 */
#include "platform/signature.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

#include "common/files.h"

namespace kw::platform {
namespace {

struct PkeyFree {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
};
struct BioFree {
  void operator()(BIO* p) const { BIO_free(p); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;

// Returns -1 for any non-hex character, so the caller can reject the key.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view trim(std::string_view s) {
  const char* ws = " \t\r\n";
  auto b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  auto e = s.find_last_not_of(ws);
  return s.substr(b, e - b + 1);
}

}  // namespace

Result<std::string> parse_ed25519_public_key(std::string_view text) {
  std::string_view t = trim(text);
  if (t.starts_with("-----BEGIN")) {
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(t.data(), static_cast<int>(t.size())));
    if (!bio) return err("cannot read the public key");
    PkeyPtr key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    // Clears OpenSSL's error queue so that a failed parse leaves nothing behind for later error
    // reports to pick up.
    ERR_clear_error();
    if (!key) return err("the public key is not a PEM public key");
    if (EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) {
      return err("the public key is not an Ed25519 key");
    }
    std::string raw(kEd25519PublicKeySize, '\0');
    std::size_t len = raw.size();
    // len goes in as the buffer size and comes back as the number of bytes written; anything but
    // 32 is rejected.
    if (EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(raw.data()),
                                    &len) != 1 ||
        len != kEd25519PublicKeySize) {
      ERR_clear_error();
      return err("the public key is not an Ed25519 key");
    }
    return raw;
  }
  // The hex form is exactly 64 characters, two per key byte.
  if (t.size() != 2 * kEd25519PublicKeySize) {
    return err("the public key must be 64 hex digits or a PEM public key");
  }
  std::string raw;
  raw.reserve(kEd25519PublicKeySize);
  for (std::size_t i = 0; i < t.size(); i += 2) {
    int hi = hex_value(t[i]);
    int lo = hex_value(t[i + 1]);
    if (hi < 0 || lo < 0) return err("the public key must be 64 hex digits or a PEM public key");
    // For "a3", hi is 10 and lo is 3, giving byte 163.
    raw.push_back(static_cast<char>(hi * 16 + lo));
  }
  return raw;
}

Status verify_signed_bytes(std::string_view signed_bytes, std::string_view public_key) {
  auto raw = parse_ed25519_public_key(public_key);
  if (!raw) return err("trusted key: " + raw.error());
  // The size check comes first so the substr below cannot start before the data; an input of
  // exactly 80 bytes gives an empty payload.
  if (signed_bytes.size() < kSignatureTrailerSize ||
      signed_bytes.substr(signed_bytes.size() - kSignatureMagic.size()) != kSignatureMagic) {
    return err("the file carries no publisher signature");
  }
  // For a 1000-byte file the payload is bytes 0 to 919, the signature bytes 920 to 983 and the
  // magic bytes 984 to 999.
  const std::size_t payload_size = signed_bytes.size() - kSignatureTrailerSize;
  std::string_view payload = signed_bytes.substr(0, payload_size);
  std::string_view sig = signed_bytes.substr(payload_size, kEd25519SignatureSize);

  PkeyPtr key(EVP_PKEY_new_raw_public_key(
      EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(raw->data()), raw->size()));
  if (!key) {
    ERR_clear_error();
    return err("trusted key: the public key is not an Ed25519 key");
  }
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  // No digest is given because Ed25519 signs the message itself, so EVP_DigestVerify takes the
  // whole payload in one call.
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
    ERR_clear_error();
    return err("the signature check could not be set up");
  }
  int rc = EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(sig.data()),
                            sig.size(), reinterpret_cast<const unsigned char*>(payload.data()),
                            payload.size());
  ERR_clear_error();
  // Any value other than 1, including a negative error code, counts as a mismatch.
  if (rc != 1) return err("the publisher signature does not match the trusted key");
  return {};
}

Status verify_signed_file(const std::filesystem::path& path, std::string_view public_key,
                          std::uint64_t max_bytes) {
  auto bytes = read_file(path, max_bytes);
  if (!bytes) return err(bytes.error());
  return verify_signed_bytes(*bytes, public_key);
}

}  // namespace kw::platform
