#include "ui/app_shell/shell_helpers.h"

#include <QString>

namespace kw::ui {
namespace {

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Decodes the code point starting at `i`; `len` receives its length in bytes. A byte that
// starts no valid sequence is taken alone as U+FFFD.
char32_t decode_at(std::string_view s, std::size_t i, std::size_t* len) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const std::size_t n = s.size();
  const unsigned char c = b(i);
  *len = 1;
  if (c < 0x80) return c;
  std::size_t need = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1, cp = c & 0x1F, min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2, cp = c & 0x0F, min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3, cp = c & 0x07, min = 0x10000;
  } else {
    return 0xFFFD;
  }
  for (std::size_t k = 1; k <= need; ++k) {
    if (i + k >= n || !is_continuation(b(i + k))) return 0xFFFD;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
  *len = need + 1;
  return cp;
}

// Splits a text into its words at white space.
std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  std::size_t start = std::string_view::npos;
  while (i < text.size()) {
    std::size_t len = 1;
    const char32_t c = decode_at(text, i, &len);
    if (is_white_space(c)) {
      if (start != std::string_view::npos) words.push_back(text.substr(start, i - start));
      start = std::string_view::npos;
    } else if (start == std::string_view::npos) {
      start = i;
    }
    i += len;
  }
  if (start != std::string_view::npos) words.push_back(text.substr(start));
  return words;
}

}  // namespace

bool is_white_space(char32_t c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
    case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

std::size_t scalar_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t len = 1;
    (void)decode_at(text, i, &len);
    i += len;
    ++count;
  }
  return count;
}

std::string truncate_preview(std::string_view text) {
  std::size_t i = 0;
  std::size_t count = 0;
  while (i < text.size() && count < kPreviewLength) {
    std::size_t len = 1;
    (void)decode_at(text, i, &len);
    i += len;
    ++count;
  }
  if (i >= text.size()) return std::string(text);
  std::string out(text.substr(0, i));
  out += "\u2026";
  return out;
}

std::string date_prefix(std::string_view text) {
  constexpr std::size_t kDateBytes = 10;
  if (text.size() <= kDateBytes) return std::string(text);
  std::size_t cut = kDateBytes;
  while (cut > 0 && is_continuation(static_cast<unsigned char>(text[cut]))) --cut;
  return std::string(text.substr(0, cut));
}

std::string initials_of(std::string_view name) {
  std::string out;
  const auto words = words_of(name);
  for (std::size_t w = 0; w < words.size() && w < 2; ++w) {
    std::size_t len = 1;
    const char32_t first = decode_at(words[w], 0, &len);
    const QString upper = QString::fromUcs4(&first, 1).toUpper();
    out += upper.toStdString();
  }
  return out;
}

std::vector<std::string> first_strings(const json& list, std::size_t n) {
  std::vector<std::string> out;
  if (!list.is_array()) return out;
  for (const json& e : list) {
    if (out.size() >= n) break;
    if (e.is_string()) out.push_back(e.get<std::string>());
  }
  return out;
}

std::vector<std::string> split_comma_list(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    std::string part = trim_white_space(text.substr(start, comma - start));
    if (!part.empty()) out.push_back(std::move(part));
    start = comma + 1;
  }
  return out;
}

std::optional<json> first_text_entry(const json& list) {
  if (!list.is_array()) return std::nullopt;
  for (const json& e : list) {
    if (!e.is_object()) continue;
    auto it = e.find("text");
    if (it != e.end() && it->is_string() && !it->get_ref<const std::string&>().empty()) return e;
  }
  return std::nullopt;
}

std::optional<std::string> first_json_string(const json& list) {
  if (!list.is_array()) return std::nullopt;
  for (const json& e : list) {
    if (e.is_string()) return e.get<std::string>();
  }
  return std::nullopt;
}

json field_or_null(const json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? json(nullptr) : *it;
}

std::string trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t len = 1;
    if (!is_white_space(decode_at(text, begin, &len))) break;
    begin += len;
  }
  std::size_t end = begin;
  for (std::size_t i = begin; i < text.size();) {
    std::size_t len = 1;
    const char32_t c = decode_at(text, i, &len);
    i += len;
    if (!is_white_space(c)) end = i;
  }
  return std::string(text.substr(begin, end - begin));
}

std::string join_texts(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

}  // namespace kw::ui
