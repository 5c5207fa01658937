#pragma once
#include <string_view>

namespace kw {

// An id that becomes a file name (memory ids, inbox item ids) must be one plain name: not
// empty, not dots only, no "/", "\", ":", NUL or other control character. Checked before any
// file is touched.
bool is_safe_file_id(std::string_view id);

}  // namespace kw
