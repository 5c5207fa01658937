/*
 * Reads a dotted version text into three numbers, each call to parse_version_part taking the next
 * part and moving the shared position past its dot.
 */
#include "updater/version.h"

namespace kw::updater {

std::uint32_t parse_version_part(std::string_view text, std::size_t& pos) {
  if (pos == std::string_view::npos || pos > text.size()) {
    pos = std::string_view::npos;
    return 0;
  }
  const std::size_t dot = text.find('.', pos);
  std::string_view part = text.substr(pos, dot == std::string_view::npos ? dot : dot - pos);
  // After the last part pos becomes npos, so "1.2" gives patch 0.
  pos = dot == std::string_view::npos ? dot : dot + 1;

  if (part.starts_with('+')) part.remove_prefix(1);
  if (part.empty()) return 0;
  std::uint64_t value = 0;
  for (char c : part) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked after every digit, so "4294967296" reads as 0 instead of wrapping.
    if (value > UINT32_MAX) return 0;
  }
  return static_cast<std::uint32_t>(value);
}

Version parse_version(std::string_view text) {
  std::size_t pos = 0;
  Version v;
  v.major = parse_version_part(text, pos);
  v.minor = parse_version_part(text, pos);
  v.patch = parse_version_part(text, pos);
  return v;
}

}  // namespace kw::updater
