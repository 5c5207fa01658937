#pragma once
// The one JSON reader for every record the program reads.
//
// Rules: a byte-order mark is an error, a key given twice in one object is an error, nothing
// but white space may follow the value, nesting deeper than 128 is an error, text must be UTF-8.
// RecordReader then reads a record's declared fields: every declared key required, keys of
// other names ignored, a value of the wrong type is an error naming the record; where a record
// allows it, the same fields are accepted as a JSON array in declared order.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/result.h"

namespace kw {

using json = nlohmann::json;
using ordered_json = nlohmann::ordered_json;

inline constexpr int kMaxJsonDepth = 128;

// A field of a record whose value the record only carries (a memory's content): inside it an
// object that gives one key twice keeps the last value. `key` names it in the object form,
// `index` in the array form. The record's own keys stay strict.
struct PayloadField {
  std::string_view key;
  std::size_t index = 0;
};

// Parses one JSON document under the strict rules above. The error text is the reader's
// message, without any prefix.
Result<json> parse_strict(std::string_view text);
// The same, with duplicate keys allowed (last value wins) inside the record's payload field.
Result<json> parse_strict(std::string_view text, PayloadField payload);

// True when the bytes are valid UTF-8.
bool is_valid_utf8(std::string_view bytes);

// Reads the fields of one record. Errors are collected: the first one wins and later reads
// return defaults, so a record is read field by field and checked once at the end:
//
//   RecordReader r(doc, "VaultMeta", {"version", "salt", "created_at", "vault_id"});
//   auto version = r.u32("version");
//   auto salt = r.str("salt");
//   if (!r.ok()) return err("Invalid vault.json: " + r.error());
class RecordReader {
 public:
  // `fields` is the declared order, used for the array form and the missing-field check.
  RecordReader(const json& value, std::string record, std::vector<std::string> fields,
               bool allow_array = true);

  std::string str(const std::string& key);
  std::optional<std::string> opt_str(const std::string& key);  // null allowed
  std::uint32_t u32(const std::string& key);
  std::uint64_t u64(const std::string& key);
  std::int64_t i64(const std::string& key);
  double f64(const std::string& key);
  bool boolean(const std::string& key);
  std::vector<std::string> str_list(const std::string& key);
  // Any JSON value, kept as it is.
  json any(const std::string& key);
  // The raw value for a nested record; nullptr after an error.
  const json* raw(const std::string& key);

  bool ok() const { return !error_.has_value(); }
  const std::string& error() const { return *error_; }
  void fail(std::string message);

 private:
  const json* find(const std::string& key);
  std::string type_error(const json& v, std::string_view expected) const;
  std::string record_name() const;

  const json& value_;
  std::string record_;
  std::vector<std::string> fields_;
  bool is_array_ = false;
  std::optional<std::string> error_;
};

// A short description of a JSON value for error texts ("a string", "integer `5`", ...).
std::string describe_json(const json& v);

// Pretty text: two-space indentation, "key": value, no newline at the end.
template <class J>
std::string to_pretty(const J& v) {
  return v.dump(2, ' ', false, nlohmann::detail::error_handler_t::strict);
}
// Compact text: no white space between tokens.
template <class J>
std::string to_compact(const J& v) {
  return v.dump(-1, ' ', false, nlohmann::detail::error_handler_t::strict);
}

}  // namespace kw
