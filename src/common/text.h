#pragma once
// UTF-8 text helpers: decoding one character, Unicode white space, bounding a text.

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

// The byte length of the text's first `max_chars` Unicode scalar values (of all of it when
// shorter; a byte that starts no valid character counts as one); `chars` receives how many that
// is. Only the part counted is read.
std::size_t prefix_bytes(std::string_view text, std::size_t max_chars, std::size_t* chars);

// The text itself when it has at most `max_chars` Unicode scalar values; else its first
// `max_chars` followed by "…". The cut falls on a character boundary, and only the part kept
// is read: the bound of every text from outside that is shown or recorded.
std::string bounded_text(std::string_view text, std::size_t max_chars);
// The same bound kept at the end, for a path whose last part tells most: the text itself when
// it has at most `max_chars` characters (UTF-8 lead bytes); else "…" followed by its last
// `max_chars`. The cut falls on a character boundary.
std::string bounded_tail(std::string_view text, std::size_t max_chars);

// At most `max_bytes` bytes of the text; a cut that would fall inside a multi-byte character
// ends before that character (bytes that are not UTF-8 may be cut anywhere).
std::string utf8_prefix(std::string_view text, std::size_t max_bytes);

// True when `text` is empty or made only of Unicode white space.
inline bool is_blank(std::string_view text) { return trim_white_space(text).empty(); }

}  // namespace kw
