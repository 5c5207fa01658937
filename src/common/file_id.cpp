/*
 * Accepts an id only when it is one entry name, so ids like "..", "a/b" and ones with control
 * bytes are refused.
 */
#include "common/file_id.h"

namespace kw {

bool is_safe_file_id(std::string_view id) {
  if (id.empty()) return false;
  bool all_dots = true;
  for (char ch : id) {
    // The byte is made unsigned so that bytes from 0x80 up, as in UTF-8 letters, do not count as
    // control bytes.
    unsigned char c = static_cast<unsigned char>(ch);
    if (c != '.') all_dots = false;
    if (c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7F) return false;
  }
  return !all_dots;
}

}  // namespace kw
