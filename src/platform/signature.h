#pragma once
// Publisher signatures on release builds.
//
// A signed build is the program file followed by a trailer of 80 bytes:
//
//   [ build bytes ... ][ Ed25519 signature, 64 bytes ][ "KEEPWELL-ED25519", 16 bytes ]
//
// The signature is a plain Ed25519 signature (RFC 8032, no pre-hash, no context) over every
// byte before it. An ELF loader ignores bytes after the sections it maps, so a signed file
// runs as it is. scripts/sign-release appends the trailer with the publisher's private key.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/result.h"

namespace kw::platform {

inline constexpr std::string_view kSignatureMagic = "KEEPWELL-ED25519";
inline constexpr std::size_t kEd25519SignatureSize = 64;
inline constexpr std::size_t kEd25519PublicKeySize = 32;
inline constexpr std::size_t kSignatureTrailerSize = kEd25519SignatureSize + 16;
static_assert(kSignatureMagic.size() == 16);

// Reads a trusted public key: either 64 hex digits (the raw 32-byte key) or a PEM
// "PUBLIC KEY" block holding an Ed25519 key. Returns the raw 32 bytes.
Result<std::string> parse_ed25519_public_key(std::string_view text);

// Checks that `signed_bytes` ends in a trailer whose signature verifies, under the given
// public key (as parse_ed25519_public_key reads it), over every byte before the signature.
// The error text says why not: no trailer, bad key, or a signature that does not match.
Status verify_signed_bytes(std::string_view signed_bytes, std::string_view public_key);

// The same for a whole file, read in full (regular files only, at most `max_bytes`).
Status verify_signed_file(const std::filesystem::path& path, std::string_view public_key,
                          std::uint64_t max_bytes = std::uint64_t{1} << 30);

}  // namespace kw::platform
