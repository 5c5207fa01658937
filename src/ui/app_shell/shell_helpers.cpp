/*
 * Implements the pure UTF-8 text helpers: counting scalar values, cutting tag lists to a character
 * budget, initials, comma splitting, and picking strings or entries out of JSON lists. decode_at
 * is the one decoder used for counting, word splitting and initials, so all three treat a
 * malformed byte the same way, as one U+FFFD. Nothing here keeps state, and write_error_line is
 * the only function with a side effect.
 */
#include "ui/app_shell/shell_helpers.h"

#include <cstdio>

#include <QString>

#include "common/text.h"

namespace kw::ui {
namespace {

// Decodes the code point starting at `i`; `len` receives its length in bytes. A byte that
// starts no valid sequence is taken alone as U+FFFD.
char32_t decode_at(std::string_view s, std::size_t i, std::size_t* len) {
  std::uint32_t cp = 0;
  *len = utf8_char_at(s, i, &cp);
  // A zero length means no valid sequence starts here. Stepping one byte then makes every loop
  // over the text advance.
  if (*len == 0) {
    *len = 1;
    return 0xFFFD;
  }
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
    // A run of white space closes at most one word and starts none, so leading, trailing or
    // repeated spaces give no empty words.
    if (is_white_space(c)) {
      if (start != std::string_view::npos) words.push_back(text.substr(start, i - start));
      start = std::string_view::npos;
    } else if (start == std::string_view::npos) {
      start = i;
    }
    i += len;
  }
  // The last word has no white space after it and is closed here.
  if (start != std::string_view::npos) words.push_back(text.substr(start));
  return words;
}

}  // namespace

std::size_t scalar_count(std::string_view text) {
  std::size_t count = 0;
  // For example, "héllo" is 6 bytes but 5 scalar values.
  for (std::size_t i = 0; i < text.size();) {
    std::size_t len = 1;
    (void)decode_at(text, i, &len);
    i += len;
    ++count;
  }
  return count;
}

std::string truncate_preview(std::string_view text) { return bounded_text(text, kPreviewLength); }

ShownTags bounded_tags(const std::vector<std::string>& tags, std::size_t max_tags,
                       std::size_t max_chars) {
  ShownTags shown;
  std::size_t used = 0;
  for (const std::string& tag : tags) {
    if (shown.tags.size() == max_tags) break;
    // The ", " before every tag except the first counts as two characters.
    const std::size_t separator = shown.tags.empty() ? 0 : 2;
    if (used + separator > max_chars) break;
    const std::size_t room = max_chars - used - separator;
    std::size_t chars = 0;
    (void)prefix_bytes(tag, room + 1, &chars);
    if (chars <= room) {
      shown.tags.push_back(tag);
      used += separator + chars;
    } else if (shown.tags.empty()) {
      shown.tags.push_back(bounded_text(tag, max_chars));
      used = max_chars;
    } else {
      break;
    }
  }
  shown.more = tags.size() - shown.tags.size();
  return shown;
}

std::string tag_line(const std::vector<std::string>& tags) {
  const ShownTags shown = bounded_tags(tags, kShownTags, kRowTextChars);
  std::string line = join_texts(shown.tags, ", ");
  // A first tag cut alone already ends in "…".
  const bool first_cut = !shown.tags.empty() && shown.tags.front().size() != tags.front().size();
  // For example, 30 short tags show 24, and ", …" is added after them.
  if (shown.more > 0 && !first_cut) line += ", \u2026";
  return line;
}

std::string date_prefix(std::string_view text) { return utf8_prefix(text, 10); }

std::string initials_of(std::string_view name) {
  std::string out;
  const auto words = words_of(name);
  // Only the first two words count, so "new york city" gives "NY".
  for (std::size_t w = 0; w < words.size() && w < 2; ++w) {
    std::size_t len = 1;
    const char32_t first = decode_at(words[w], 0, &len);
    // The full mapping can give more than one character, for example "ß" becomes "SS".
    const QString upper = QString::fromUcs4(&first, 1).toUpper();
    out += upper.toStdString();
  }
  return out;
}

std::vector<std::string> first_strings(const json& list, std::size_t n) {
  std::vector<std::string> out;
  if (!list.is_array()) return out;
  for (const json& e : list) {
    // The limit counts only the strings kept, since the check is on out and not on the loop
    // position.
    if (out.size() >= n) break;
    if (e.is_string()) out.push_back(e.get<std::string>());
  }
  return out;
}

std::vector<std::string> split_comma_list(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // Using <= lets the loop run once after the last comma so the last part is read. An empty text
  // runs once and gives nothing, and "a,,b" gives "a" and "b".
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    std::string part(trim_white_space(text.substr(start, comma - start)));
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
    // An entry whose "text" is empty or is not a text is skipped, not returned.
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
  // json(nullptr) gives both branches the json type; a found field is returned as a copy of its
  // value.
  return it == object.end() ? json(nullptr) : *it;
}

std::string join_texts(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

void write_error_line(std::string_view line) {
  // %.* prints exactly line.size() bytes, so the view need not end in a null byte.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  std::fflush(stderr);
}

}  // namespace kw::ui
