#pragma once
// Unicode white space at the ends of UTF-8 text.

#include <string_view>

namespace kw::startup {

// `text` without the Unicode white space (the White_Space property: spaces, tabs, line breaks,
// no-break and ideographic spaces, ...) at both ends. Bytes that are not valid UTF-8 are never
// taken for white space.
std::string_view trim_white_space(std::string_view text);

// True when `text` is empty or made only of Unicode white space.
inline bool is_blank(std::string_view text) { return trim_white_space(text).empty(); }

}  // namespace kw::startup
