#pragma once
// The operating system's random source (through OpenSSL) and UUID v4 text.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "common/result.h"

namespace kw {

// Fills `out` with random bytes; fails rather than leaving predictable bytes.
Status random_bytes(std::span<std::uint8_t> out);

// A random UUID version 4 in its 36-character hyphenated lower-case form.
Result<std::string> uuid_v4();

// A source of UUID texts, replaceable in tests.
using UuidSource = std::function<std::string()>;
UuidSource system_uuid_source();

}  // namespace kw
