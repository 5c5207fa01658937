#pragma once
// Locale and translation table. Most texts of the program are looked up by key in the table
// "data/keepwell_i18n.json" (locale code -> key -> text). The locale is resolved afresh at every
// look-up from runtime_settings.json in the data folder, then KW_LANG, then LANG, then "en".

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.h"

namespace kw::i18n {

// The four languages the program offers, in order.
inline constexpr std::string_view kSupportedLocales[] = {"en", "es", "fr", "de"};

// The relative name of the translation file, appended to each candidate folder.
inline constexpr std::string_view kI18nFile = "data/keepwell_i18n.json";

// The locale in force at this moment. Never fails.
std::string resolve_locale();

// ASCII-lower-cases, cuts at the first "-", "_" or "." and gives "en" for an empty result:
// "fr-FR" -> "fr", "de_DE.UTF-8" -> "de", "C" -> "c", ".utf8" -> "en".
std::string normalize_locale(std::string_view text);

// <data folder>/runtime_settings.json.
std::filesystem::path runtime_settings_path();

// The "language" of runtime_settings.json: nothing when the file is missing, unreadable, not
// UTF-8, not a JSON object, when "language" is missing or null, or when it is not a text (the
// whole file then counts as absent). A file that was read but is not of the settings' form (not
// UTF-8 or strict JSON, not an object, a "language" that is neither a text nor null) is moved
// aside as damaged ("runtime_settings.json.damaged-{UTC time}") with a warning.
std::optional<std::string> read_runtime_settings_language();

// The written form of runtime_settings.json: exactly three lines, no line break after the last:
//   {
//     "language": "<code>"
//   }
// Fails ("Cannot serialize runtime settings: ...") only for a code that is not UTF-8.
Result<std::string> encode_runtime_settings(std::string_view code);

// Stores the language: creates the data folder when missing ("Cannot create settings dir
// {parent}: {cause}"), encodes the settings ("Cannot serialize runtime settings: {cause}") and
// replaces the file atomically ("Cannot write runtime settings {path}: {cause}"). A file that
// exists but may not be written is left alone and reported like a failed write; a damaged one
// is moved aside first (see read_runtime_settings_language).
Status write_runtime_settings(std::string_view code);

// Looks a key up: in the current locale, then in "en", else the key itself. The table is loaded
// at the first look-up, once per process. Never fails.
std::string tr(std::string_view key);

// One (name, value) pair of format_tr.
using Placeholder = std::pair<std::string_view, std::string>;

// tr of the key, then, for each pair in order, every "{name}" replaced by its value, each step on
// the result of the previous one. Never fails.
std::string format_tr(std::string_view key, const std::vector<Placeholder>& pairs);

// Fills placeholders of a text as format_tr does (exposed for tests and composed texts).
std::string fill_placeholders(std::string text, const std::vector<Placeholder>& pairs);

// The translation table: locale code -> key -> text.
using I18nTable = std::map<std::string, std::map<std::string, std::string>, std::less<>>;

// Decodes a translation file. Rejected whole when the top level or a locale member is not an
// object, a value is not a text, or anything but white space follows the object; a key or a
// locale code given twice keeps the later one.
Result<I18nTable> decode_i18n_table(std::string_view text);

// The candidate files, in the order they are tried: the working folder, the executable's
// folder and the folder two levels above it, each joined with "data/keepwell_i18n.json"; a
// folder that cannot be formed is left out.
std::vector<std::filesystem::path> i18n_candidates();

// Tries the candidates in order and logs what happened (target keepwell::i18n):
//   WARN "[I18nTable] parse error in {path}: {error}" for a candidate that does not decode,
//   INFO "[I18nTable] loaded from {path}" for the one used,
//   WARN "[I18nTable] data/keepwell_i18n.json not found; key fallback mode enabled" when none.
// A candidate that cannot be read as UTF-8 text is skipped silently.
I18nTable load_i18n_table(const std::vector<std::filesystem::path>& candidates);

// The process's table, loaded once at first use.
const I18nTable& i18n_table();

// Forgets the loaded table so the next look-up loads it again (tests only).
void reset_i18n_table_for_test();

}  // namespace kw::i18n
