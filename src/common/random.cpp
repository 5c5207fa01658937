/*
 * Draws bytes from OpenSSL's RAND_bytes and builds UUID text from them. uuid_v4 fills 16 bytes
 * through random_bytes, and system_uuid_source wraps uuid_v4 in a callable that throws on failure.
 */
#include "common/random.h"

#include <openssl/rand.h>

#include <climits>
#include <cstdio>
#include <stdexcept>

namespace kw {

Status random_bytes(std::span<std::uint8_t> out) {
  if (out.empty()) return {};
  // RAND_bytes takes an int length and returns 1 only on success, so larger spans are refused
  // rather than cut short.
  if (out.size() > static_cast<std::size_t>(INT_MAX) ||
      RAND_bytes(out.data(), static_cast<int>(out.size())) != 1) {
    return err("random source failure");
  }
  return {};
}

Result<std::string> uuid_v4() {
  std::uint8_t b[16];
  Status s = random_bytes(b);
  if (!s.ok()) return err(s.error());
  // Byte 6's high nibble 4 marks version 4, and byte 8's top bits 10 mark the RFC 4122 variant:
  // the 13th hex digit is always 4, the 17th one of 8, 9, a or b.
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
  // 32 hex digits, 4 hyphens and the terminating zero.
  char buf[37];
  std::snprintf(buf, sizeof buf,
                "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14],
                b[15]);
  return std::string(buf);
}

UuidSource system_uuid_source() {
  return [] {
    auto r = uuid_v4();
    // The random source failing is not recoverable for an identifier; an all-zero id would
    // silently collide, so fail loudly.
    if (!r.ok()) throw std::runtime_error("UUID generation failed: " + r.error());
    return r.value();
  };
}

}  // namespace kw
