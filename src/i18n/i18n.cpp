/*
 * Resolves the language in force and translates keys through a table loaded once per process.
 * resolve_locale rereads runtime_settings.json on every call and moves a damaged file aside, then
 * falls back to KW_LANG, LANG and "en". write_runtime_settings goes through that same read before
 * replacing the file, so a damaged file is set aside rather than written over. The table lives in
 * a mutex-guarded shared slot that i18n_table fills lazily from the first candidate file that
 * reads as UTF-8 and decodes. tr combines the table and the locale, and format_tr passes its
 * result through fill_placeholders.
 */
#include "i18n/i18n.h"

#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <system_error>

#include "common/files.h"
#include "common/log.h"
#include "common/strict_json.h"
#include "platform/env.h"
#include "platform/paths.h"

namespace kw::i18n {
namespace {

// Log target of every message this file writes, including the warning passed to set_aside_damaged.
constexpr std::string_view kTarget = "keepwell::i18n";

// Translation and settings files are small; anything larger is not one of ours.
constexpr std::uint64_t kMaxTableBytes = 16u << 20;
// Byte bounds handed to read_file: 1u << 20 is 1 MiB for the settings file, while the table bound
// above, 16u << 20, is 16 MiB.
constexpr std::uint64_t kMaxSettingsBytes = 1u << 20;

// Strips white space from both ends, where one match may span several bytes; the result is a view
// into the caller's string, so it must not outlive that string.
std::string_view trim_ws(std::string_view s) {
  // White space as JSON texts may hold it: ASCII blanks and the Unicode spaces.
  auto is_space_at = [&](std::size_t i, std::size_t& len) {
    const auto c = static_cast<unsigned char>(s[i]);
    // An ASCII blank is one byte long; the multi-byte checks below overwrite len only when they
    // match.
    len = 1;
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return true;
    auto starts = [&](std::string_view seq) {
      // substr clips at the end of s, so a sequence cut short by the end of the text never
      // matches.
      if (s.substr(i, seq.size()) == seq) {
        len = seq.size();
        return true;
      }
      return false;
    };
    // Each candidate is compared in full, and a match leaves its byte length in len so the caller
    // removes exactly that much.
    return starts("\xC2\x85") || starts("\xC2\xA0") || starts("\xE1\x9A\x80") ||
           starts("\xE2\x80\x80") || starts("\xE2\x80\x81") || starts("\xE2\x80\x82") ||
           starts("\xE2\x80\x83") || starts("\xE2\x80\x84") || starts("\xE2\x80\x85") ||
           starts("\xE2\x80\x86") || starts("\xE2\x80\x87") || starts("\xE2\x80\x88") ||
           starts("\xE2\x80\x89") || starts("\xE2\x80\x8A") || starts("\xE2\x80\xA8") ||
           starts("\xE2\x80\xA9") || starts("\xE2\x80\xAF") || starts("\xE2\x81\x9F") ||
           starts("\xE3\x80\x80");
  };
  std::size_t len = 0;
  while (!s.empty() && is_space_at(0, len)) s.remove_prefix(len);
  // From the end: step back over one UTF-8 character at a time.
  for (;;) {
    if (s.empty()) break;
    // Walk back over continuation bytes (10xxxxxx) to the lead byte of the last character; for a
    // view that ends in a three-byte character, start lands three bytes before the end.
    std::size_t start = s.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    // The match must reach exactly the end of the view, so trailing bytes that are not a whole
    // space sequence stop the trimming.
    if (is_space_at(start, len) && start + len == s.size()) {
      s.remove_suffix(len);
    } else {
      break;
    }
  }
  return s;
}

// An environment value that is not valid UTF-8 is treated as unset, so resolve_locale moves on to
// the next source instead of normalizing raw bytes.
std::optional<std::string> utf8_env(const char* name) {
  auto v = platform::get_env(name);
  if (v && !is_valid_utf8(*v)) return std::nullopt;
  return v;
}

// Holding the table through a shared_ptr lets a reset retire it while references handed out
// earlier stay valid; the mutex guards both filling and retiring.
struct TableSlot {
  std::mutex mutex;
  std::shared_ptr<const I18nTable> table;
};

// A function-local static is constructed on first call, and the language guarantees that this
// happens once even with concurrent callers.
TableSlot& table_slot() {
  static TableSlot slot;
  return slot;
}

}  // namespace

// Only A-Z are lowered and other bytes pass through unchanged; the cut comes after lowering, so
// "PT_BR" becomes "pt_br" and then "pt".
std::string normalize_locale(std::string_view text) {
  std::string s(text);
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  std::size_t cut = s.find_first_of("-_.");
  if (cut != std::string::npos) s.resize(cut);
  if (s.empty()) return "en";
  return s;
}

std::filesystem::path runtime_settings_path() {
  return platform::data_dir() / "runtime_settings.json";
}

std::optional<std::string> read_runtime_settings_language() {
  const std::filesystem::path path = runtime_settings_path();
  // A missing or unreadable file yields nothing here and is never moved aside; only a file that
  // was actually read can be judged damaged.
  auto bytes = read_file(path, kMaxSettingsBytes);
  if (!bytes) return std::nullopt;
  // damage keeps the first reason found, and language stays empty both for a damaged file and for
  // a missing or null entry.
  std::optional<std::string> damage;
  std::optional<std::string> language;
  if (!is_valid_utf8(*bytes)) {
    damage = "stream did not contain valid UTF-8";
  } else if (auto doc = parse_strict(*bytes); !doc) {
    damage = doc.error();
  } else if (!doc->is_object()) {
    damage = "invalid type: " + describe_json(*doc) + ", expected a map";
  } else if (auto it = doc->find("language"); it != doc->end() && !it->is_null()) {
    if (it->is_string()) {
      language = it->get<std::string>();
    } else {
      damage = "invalid type: " + describe_json(*it) + ", expected a string for `language`";
    }
  }
  // A file that does not read as settings is kept for the owner, never written over by the
  // next language change.
  if (damage) (void)set_aside_damaged(path, *damage, kTarget);
  return language;
}

// Environment values are not trimmed, and an empty KW_LANG normalizes to "en" without LANG being
// consulted; only the settings value falls through when it is blank, e.g. "  ".
std::string resolve_locale() {
  if (auto lang = read_runtime_settings_language()) {
    std::string_view trimmed = trim_ws(*lang);
    if (!trimmed.empty()) return normalize_locale(trimmed);
  }
  if (auto v = utf8_env("KW_LANG")) return normalize_locale(*v);
  if (auto v = utf8_env("LANG")) return normalize_locale(*v);
  return "en";
}

// The strict error handler makes dump throw on invalid UTF-8 instead of replacing the bytes;
// dump(-1) yields one quoted line, so "fr" becomes "\"fr\"".
Result<std::string> encode_runtime_settings(std::string_view code) {
  std::string quoted;
  try {
    quoted = json(std::string(code)).dump(-1, ' ', false, json::error_handler_t::strict);
  } catch (const json::exception& e) {
    return err(std::string("Cannot serialize runtime settings: ") + e.what());
  }
  return "{\n  \"language\": " + quoted + "\n}";
}

Status write_runtime_settings(std::string_view code) {
  const std::filesystem::path path = runtime_settings_path();
  // parent_path is empty only for a bare file name, and then there is no folder to create.
  if (auto parent = path.parent_path(); !parent.empty()) {
    if (Status s = create_dirs_private(parent); !s.ok()) {
      return err("Cannot create settings dir " + parent.string() + ": " + s.error());
    }
  }
  auto text = encode_runtime_settings(code);
  if (!text) return err(text.error());
  // Reading first moves a damaged file aside instead of replacing it.
  (void)read_runtime_settings_language();
  // Replacing the file by rename would also overwrite a file the owner made read-only; such a
  // file is refused like a failed write.
  if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0) {
    // errno still holds the cause left by the failed W_OK check.
    return err("Cannot write runtime settings " + path.string() + ": " + os_error_text(errno));
  }
  if (Status s = write_file_atomic(path, *text); !s.ok()) {
    return err("Cannot write runtime settings " + path.string() + ": " + s.error());
  }
  return {};
}

// Any error rejects the whole text and no partial table is returned, so a single non-string value
// makes load_i18n_table move on to the next candidate.
Result<I18nTable> decode_i18n_table(std::string_view text) {
  // Checked before parsing, so a text with this three-byte prefix gets a fixed message.
  if (text.starts_with("\xEF\xBB\xBF")) {
    return err("expected value at line 1 column 1 (byte-order mark)");
  }
  json doc;
  try {
    // The plain parser: a key given twice keeps the later value; trailing text is an error.
    doc = json::parse(text.begin(), text.end());
  } catch (const json::parse_error& e) {
    return err(e.what());
  }
  if (!doc.is_object()) {
    return err("invalid type: " + describe_json(doc) + ", expected a map of locales");
  }
  I18nTable table;
  for (auto& [locale, entries] : doc.items()) {
    if (!entries.is_object()) {
      return err("invalid type: " + describe_json(entries) + ", expected a map of texts (locale \"" +
                 locale + "\")");
    }
    // operator[] creates the locale entry before its keys are read, so an empty object still adds
    // the locale with no texts.
    auto& out = table[locale];
    for (auto& [key, value] : entries.items()) {
      if (!value.is_string()) {
        return err("invalid type: " + describe_json(value) + ", expected a string (locale \"" +
                   locale + "\", key \"" + key + "\")");
      }
      out[key] = value.get<std::string>();
    }
  }
  return table;
}

// filename() keeps only the last component of kI18nFile, so each candidate is
// <folder>/keepwell_i18n.json, in the order shipped_data_folders gives.
std::vector<std::filesystem::path> i18n_candidates() {
  std::vector<std::filesystem::path> out;
  const std::filesystem::path name = std::filesystem::path(kI18nFile).filename();
  for (const auto& folder : platform::shipped_data_folders()) out.push_back(folder / name);
  return out;
}

I18nTable load_i18n_table(const std::vector<std::filesystem::path>& candidates) {
  for (const auto& path : candidates) {
    auto bytes = read_file(path, kMaxTableBytes);
    // A candidate that cannot be read or is not valid UTF-8 is skipped without any log line.
    if (!bytes || !is_valid_utf8(*bytes)) continue;
    auto table = decode_i18n_table(*bytes);
    if (!table) {
      log::warn(kTarget, "[I18nTable] parse error in " + path.string() + ": " + table.error());
      continue;
    }
    log::info(kTarget, "[I18nTable] loaded from " + path.string());
    return std::move(*table);
  }
  // With an empty table, tr returns every key unchanged.
  log::warn(kTarget, "[I18nTable] " + std::string(kI18nFile) + " not found; key fallback mode enabled");
  return {};
}

// The returned reference stays valid after the lock is released because the shared_ptr keeps the
// table alive, and a reset only moves it into a list that is never cleared.
const I18nTable& i18n_table() {
  TableSlot& slot = table_slot();
  std::lock_guard<std::mutex> lock(slot.mutex);
  // Loading runs under the lock, so concurrent first callers wait and the files are read only
  // once.
  if (!slot.table) slot.table = std::make_shared<const I18nTable>(load_i18n_table(i18n_candidates()));
  return *slot.table;
}

void reset_i18n_table_for_test() {
  TableSlot& slot = table_slot();
  std::lock_guard<std::mutex> lock(slot.mutex);
  // The old table stays alive: a reference handed out earlier must not dangle.
  static std::vector<std::shared_ptr<const I18nTable>> retired;
  // Each reset adds one table to this static list for the rest of the process, and the next
  // i18n_table call finds the slot empty and loads again.
  if (slot.table) retired.push_back(std::move(slot.table));
}

std::string tr(std::string_view key) {
  const I18nTable& table = i18n_table();
  // The table lock is already released here, so the settings file is read outside it.
  const std::string locale = resolve_locale();
  if (auto loc = table.find(locale); loc != table.end()) {
    if (auto it = loc->second.find(std::string(key)); it != loc->second.end()) return it->second;
  }
  // When the locale is already "en", the second look-up is skipped because it would repeat the
  // first.
  if (locale != "en") {
    if (auto en = table.find(std::string_view("en")); en != table.end()) {
      if (auto it = en->second.find(std::string(key)); it != en->second.end()) return it->second;
    }
  }
  return std::string(key);
}

// Each pair scans the text as left by the previous pair, so (a, "{b}") followed by (b, "x") turns
// "{a}" into "x"; the value a pair inserts is not rescanned by that same pair, because the search
// continues in the old text.
std::string fill_placeholders(std::string text, const std::vector<Placeholder>& pairs) {
  for (const auto& [name, value] : pairs) {
    std::string needle = "{";
    needle += name;
    needle += '}';
    std::string out;
    std::size_t pos = 0;
    for (;;) {
      std::size_t hit = text.find(needle, pos);
      if (hit == std::string::npos) break;
      out.append(text, pos, hit - pos);
      out += value;
      // Resuming after the whole needle means overlapping occurrences are not matched twice.
      pos = hit + needle.size();
    }
    if (pos == 0) continue;  // no occurrence: text unchanged
    out.append(text, pos, std::string::npos);
    text = std::move(out);
  }
  return text;
}

std::string format_tr(std::string_view key, const std::vector<Placeholder>& pairs) {
  return fill_placeholders(tr(key), pairs);
}

}  // namespace kw::i18n
