#pragma once
// Small pure text helpers shared by the screen controller: previews, date parts, initials and
// picking texts out of the JSON content of memories and inbox items. Texts are UTF-8; none of
// these touches the window or a store.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/strict_json.h"
#include "common/text.h"

namespace kw::ui {

// The longest preview, in Unicode scalar values, before it is cut.
inline constexpr std::size_t kPreviewLength = 110;

// The text itself when it has at most 110 scalar values; else its first 110 followed by "…".
std::string truncate_preview(std::string_view text);

// Bounds of the texts that come from a sibling application or a stored memory (titles, sources,
// kinds, summaries, tags) when they are given to the window. A sender may write megabytes on one
// line or a hundred thousand tags; laying that out would hold the window for seconds on every
// visit. The bounds are far above what a row, card, panel or the detail overlay can show, so an
// ordinary text is never cut.
inline constexpr std::size_t kRowTextChars = 300;      // a title, source, kind or summary in a list
                                                       // row, an inbox card or the inbox panel
inline constexpr std::size_t kDetailTextChars = 2000;  // the detail overlay's header and its
                                                       // title, source and tags fields
inline constexpr std::size_t kEditDescriptionChars = 16 * 1024;  // the description field
inline constexpr std::size_t kDetailContentChars = 16 * 1024;    // each content text of the
                                                                 // detail overlay (text, field,
                                                                 // narrative, JSON)
inline constexpr std::size_t kShownTags = 24;          // tags in a tag line

// The text itself when it has at most `max_chars` Unicode scalar values; else its first
// `max_chars` followed by "…" (the shared helper of common/text.h).
using kw::bounded_text;

// The tags a line or a chip row shows: at most `max_tags`, in order, while their characters (with
// two for each ", " between them) add up to at most `max_chars`; a first tag longer than that
// alone is cut by bounded_text. `more` counts the tags left out.
struct ShownTags {
  std::vector<std::string> tags;
  std::size_t more = 0;
};
ShownTags bounded_tags(const std::vector<std::string>& tags, std::size_t max_tags,
                       std::size_t max_chars);

// The tags of a row, card or panel as one line: bounded_tags(kShownTags, kRowTextChars) joined
// with ", ", followed by ", …" when tags were left out. It carries no count: the window cuts the
// line again at its right edge, and a count made here would then no longer be true of what is
// drawn.
std::string tag_line(const std::vector<std::string>& tags);

// The first 10 bytes (the date part of an RFC 3339 time) when the text is longer; a cut that
// would fall inside a multi-byte character ends before that character.
std::string date_prefix(std::string_view text);

using kw::utf8_prefix;

// The upper-cased first character of each of the first two words (split at Unicode white
// space), concatenated; "" when the name has no word. Upper-casing is the full mapping, so one
// character may give more than one.
std::string initials_of(std::string_view name);

// The first `n` text elements of a JSON list, in order; other elements are skipped and do not
// count. Nothing when the value is not a list.
std::vector<std::string> first_strings(const json& list, std::size_t n);

// The parts between commas, each trimmed of white space, empty parts dropped, in order.
std::vector<std::string> split_comma_list(std::string_view text);

// The first element of a list that is an object whose "text" is a non-empty text.
std::optional<json> first_text_entry(const json& list);

// The first element of a list that is a text.
std::optional<std::string> first_json_string(const json& list);

// The field's value, or JSON null when the value is no object or the field is missing.
json field_or_null(const json& object, std::string_view key);

// The parts joined with the separator.
std::string join_texts(const std::vector<std::string>& parts, std::string_view separator);

// Writes one line to standard error and flushes it (the controller's diagnostics for resource
// files and stores that cannot be read).
void write_error_line(std::string_view line);

// Number of Unicode scalar values of a UTF-8 text (a byte that starts no valid sequence counts
// as one).
std::size_t scalar_count(std::string_view text);

}  // namespace kw::ui
