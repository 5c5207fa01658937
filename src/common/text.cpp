/*
 * Decodes and measures UTF-8 by hand. utf8_char_at checks one character's lead byte, continuation
 * bytes and value range. The trimming routine relies on it. prefix_bytes uses it too, and so does
 * bounded_text through prefix_bytes. utf8_prefix and bounded_tail look only at the lead and
 * continuation bit patterns. trim_white_space returns a view into its argument, while the other
 * routines return new strings.
 */
#include "common/text.h"

namespace kw {

// Masks the lead byte's length bits, then shifts in six bits per continuation byte. For example,
// C3 A9 gives 0x03 << 6 | 0x29 = 0xE9, with length 2.
std::size_t utf8_char_at(std::string_view s, std::size_t i, std::uint32_t* code_point) {
  if (i >= s.size()) return 0;
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  std::size_t len = 0;
  std::uint32_t cp = 0;
  if (c < 0x80) {
    len = 1;
    cp = c;
  } else if ((c & 0xE0) == 0xC0) {
    len = 2;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4;
    cp = c & 0x07;
  } else {
    // A stray continuation byte (10xxxxxx) or a byte from F8 to FF starts no character.
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  // Rejects overlong forms (a value that fits a shorter encoding), values past U+10FFFF and UTF-16
  // surrogates.
  if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
      cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return 0;
  }
  if (code_point) *code_point = cp;
  return len;
}

bool is_white_space(std::uint32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000;
}

namespace {

// Length in bytes of the white-space character that starts at `i`, 0 when none does.
std::size_t white_space_at(std::string_view s, std::size_t i) {
  std::uint32_t cp = 0;
  std::size_t len = utf8_char_at(s, i, &cp);
  return (len > 0 && is_white_space(cp)) ? len : 0;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t n = white_space_at(text, begin);
    if (n == 0) break;
    begin += n;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Step back to the first byte of the last character.
    std::size_t start = end - 1;
    // Walks back over at most two continuation bytes. That is enough for every white-space code
    // point, since none is above U+3000, which takes three bytes.
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 &&
           end - start < 3) {
      --start;
    }
    // Trimming stops unless one valid white-space character spans exactly start..end, so an
    // invalid or non-space tail ends it.
    if (white_space_at(text, start) != end - start) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::size_t prefix_bytes(std::string_view text, std::size_t max_chars, std::size_t* chars) {
  std::size_t i = 0;
  std::size_t count = 0;
  while (i < text.size() && count < max_chars) {
    const std::size_t len = utf8_char_at(text, i, nullptr);
    // An undecodable byte advances one byte and counts as one character, so the loop always makes
    // progress.
    i += len == 0 ? 1 : len;
    ++count;
  }
  *chars = count;
  return i;
}

std::string utf8_prefix(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return std::string(text);
  const auto continues = [&](std::size_t at) {
    return (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
  };
  // A character is at most four bytes: a longer run of continuation bytes is no character, and
  // the cut then stays where the bound puts it.
  std::size_t cut = max_bytes;
  while (cut > 0 && max_bytes - cut < 3 && continues(cut)) --cut;
  if (continues(cut)) cut = max_bytes;
  return std::string(text.substr(0, cut));
}

std::string bounded_text(std::string_view text, std::size_t max_chars) {
  std::size_t chars = 0;
  // For example, "héllo" (6 bytes) with max_chars 3: h, é and l take 4 bytes, and 4 < 6, so the
  // result is "hél…".
  const std::size_t kept = prefix_bytes(text, max_chars, &chars);
  if (kept >= text.size()) return std::string(text);
  std::string out(text.substr(0, kept));
  out += "\u2026";
  return out;
}

std::string bounded_tail(std::string_view text, std::size_t max_chars) {
  // Counted from the end: every byte that does not continue a character starts one.
  std::size_t start = text.size();
  std::size_t chars = 0;
  while (start > 0 && chars < max_chars) {
    --start;
    // Only non-continuation bytes are counted, invalid lead bytes included. So "héllo" with
    // max_chars 3 stops at byte 3 and yields "…llo".
    if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) ++chars;
  }
  // Reaching byte 0 means the whole text fit or was empty, so no ellipsis is added.
  if (start == 0) return std::string(text);
  return "\u2026" + std::string(text.substr(start));
}

}  // namespace kw
