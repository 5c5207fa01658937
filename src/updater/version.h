#pragma once
// Version texts of the update manifest and their order.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kw::updater {

struct Version {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t patch = 0;

  friend auto operator<=>(const Version&, const Version&) = default;
};

// Reads the part of `text` that starts at `pos` and runs up to the next "." and moves `pos`
// past that dot, or to npos when no part follows. A part is an optional "+" and one or more
// ASCII digits with a value below 2^32; anything else (empty, a sign, a letter, white space,
// overflow) and a part past the end read as 0.
std::uint32_t parse_version_part(std::string_view text, std::size_t& pos);

// The first three "."-separated parts of `text` as (major, minor, patch); later parts are
// ignored. The text is not trimmed.
Version parse_version(std::string_view text);

}  // namespace kw::updater
