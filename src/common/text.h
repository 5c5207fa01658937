#pragma once
// UTF-8 text helpers: decoding one character, Unicode white space.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kw {

// Decodes the UTF-8 character that starts at byte `i`: its length in bytes and code point, or 0
// when the bytes there are not a valid character (truncated, overlong, surrogate, > U+10FFFF).
std::size_t utf8_char_at(std::string_view s, std::size_t i, std::uint32_t* code_point);

// True for a code point with the Unicode White_Space property.
bool is_white_space(std::uint32_t cp);

// `text` without the Unicode white space (the White_Space property: spaces, tabs, line breaks,
// no-break and ideographic spaces, ...) at both ends. Bytes that are not valid UTF-8 are never
// taken for white space.
std::string_view trim_white_space(std::string_view text);

// `text` with A to Z turned into a to z; every other byte stays as it is.
std::string ascii_lower(std::string_view text);

// True when `text` is empty or made only of Unicode white space.
inline bool is_blank(std::string_view text) { return trim_white_space(text).empty(); }

}  // namespace kw
