/*
 * Parses JSON through nlohmann's SAX interface into a StrictBuilder, which assembles the document
 * itself so that it can refuse duplicate keys and nesting deeper than kMaxJsonDepth, tolerating
 * duplicates only inside an optional payload field. parse_with refuses a leading UTF-8 byte-order
 * mark before parsing and reports the builder's first recorded error. RecordReader then reads
 * fields from an object, or from an array matched against the declared field order; its first
 * error sticks and every later read returns a default.
 */
#include "common/strict_json.h"

#include "common/text.h"

#include <limits>
#include <utility>

namespace kw {
namespace {

// Builds the document while enforcing the rules nlohmann's own parser does not: duplicate
// keys and the nesting limit.
class StrictBuilder {
 public:
  using number_integer_t = json::number_integer_t;
  using number_unsigned_t = json::number_unsigned_t;
  using number_float_t = json::number_float_t;
  using string_t = json::string_t;
  using binary_t = json::binary_t;

  // Without a payload, is_payload_slot is always false, so every object in the document is strict.
  explicit StrictBuilder(std::optional<PayloadField> payload = std::nullopt) : payload_(payload) {}

  // The finished document: the first value placed while no container is open lands here.
  json root;
  // The first failure's message; empty while none has been recorded.
  std::string error;

  bool null() { return put(json(nullptr)); }
  bool boolean(bool v) { return put(json(v)); }
  bool number_integer(number_integer_t v) { return put(json(v)); }
  bool number_unsigned(number_unsigned_t v) { return put(json(v)); }
  // The number's source text is ignored; only the double is kept.
  bool number_float(number_float_t v, const string_t&) { return put(json(v)); }
  bool string(string_t& v) { return put(json(std::move(v))); }
  bool binary(binary_t&) { return fail("binary values are not JSON"); }

  bool start_object(std::size_t) { return open(json::object()); }
  bool start_array(std::size_t) { return open(json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  // The key is held in key_ until place() stores the next value under it.
  bool key(string_t& k) {
    json* top = stack_.back();
    // Inside the payload a repeated key replaces the earlier value (see place()).
    if (top->contains(k) && !in_payload()) return fail("duplicate field `" + k + "`");
    key_ = std::move(k);
    return true;
  }

  // Keeps an earlier message, such as a duplicate-key error, and strips the library's tag:
  // "[json.exception.parse_error.101] parse error at ..." becomes "parse error at ...".
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    if (error.empty()) {
      std::string what = ex.what();
      // Drop nlohmann's "[json.exception.parse_error.101] " tag.
      if (!what.empty() && what[0] == '[') {
        auto end = what.find("] ");
        if (end != std::string::npos) what = what.substr(end + 2);
      }
      error = std::move(what);
    }
    return false;
  }

 private:
  bool fail(std::string message) {
    if (error.empty()) error = std::move(message);
    return false;
  }

  // Returns the placed value's address so that open() can push it. Pointers in stack_ stay valid
  // because only the top container gains elements; its ancestors change only after it closes.
  // Storing under key_ replaces a value, which happens only for a duplicate inside the payload.
  json* place(json v) {
    if (stack_.empty()) {
      root = std::move(v);
      return &root;
    }
    json* top = stack_.back();
    if (top->is_array()) {
      top->push_back(std::move(v));
      return &top->back();
    }
    json& slot = (*top)[key_];
    slot = std::move(v);
    return &slot;
  }

  bool put(json v) {
    place(std::move(v));
    return true;
  }

  bool open(json container) {
    // With 128 containers open the next one is refused: arrays nested 128 deep parse, 129 deep
    // fail.
    if (stack_.size() >= static_cast<std::size_t>(kMaxJsonDepth)) {
      return fail("recursion limit exceeded: nesting deeper than " +
                  std::to_string(kMaxJsonDepth));
    }
    // Checked before the push, since is_payload_slot looks at the root as the top of the stack and
    // at its current size.
    const bool opens_payload = is_payload_slot();
    stack_.push_back(place(std::move(container)));
    // The payload container's own depth, e.g. 2 for an object under the root, so deeper containers
    // inside it also count as payload.
    if (opens_payload) payload_depth_ = stack_.size();
    return true;
  }

  bool close() {
    // Compared before the pop: closing the payload container itself ends payload mode.
    if (payload_depth_ == stack_.size()) payload_depth_ = 0;
    stack_.pop_back();
    return true;
  }

  // True when the value about to be placed is the record's payload: the payload key of the
  // root object, or the payload index of the root array.
  bool is_payload_slot() const {
    if (!payload_ || stack_.size() != 1) return false;
    const json* top = stack_.back();
    if (top->is_object()) return key_ == payload_->key;
    // In the array form, a size equal to the index means the next element takes that index: with
    // index 2, it is the value placed after two elements.
    return top->is_array() && top->size() == payload_->index;
  }

  bool in_payload() const { return payload_depth_ != 0 && stack_.size() >= payload_depth_; }

  std::vector<json*> stack_;
  std::string key_;
  std::optional<PayloadField> payload_;
  std::size_t payload_depth_ = 0;  // stack depth of the payload container, 0 outside it
};

// The byte-order mark is checked by hand before parsing. The strict flag makes anything but white
// space after the value an error.
Result<json> parse_with(std::string_view text, StrictBuilder& builder) {
  if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
      static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF) {
    return err("unexpected byte-order mark at line 1 column 1");
  }
  bool ok = json::sax_parse(text.begin(), text.end(), &builder, json::input_format_t::json,
                            /*strict=*/true);
  if (!ok) {
    // Guarantees a non-empty error text even when no callback recorded one.
    if (builder.error.empty()) builder.error = "invalid JSON";
    return err(builder.error);
  }
  return std::move(builder.root);
}

}  // namespace

// Advances one character at a time; a length of 0 from utf8_char_at counts as invalid. An empty
// string is valid.
bool is_valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    std::size_t len = utf8_char_at(s, i, nullptr);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

Result<json> parse_strict(std::string_view text) {
  StrictBuilder builder;
  return parse_with(text, builder);
}

Result<json> parse_strict(std::string_view text, PayloadField payload) {
  StrictBuilder builder(payload);
  return parse_with(text, builder);
}

// Strings and floats are shown through dump, so a string comes out quoted and escaped: "a" gives
// string "a", 1.5 gives floating point `1.5`.
std::string describe_json(const json& v) {
  switch (v.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case json::value_t::number_integer:
      return "integer `" + std::to_string(v.get<std::int64_t>()) + "`";
    case json::value_t::number_unsigned:
      return "integer `" + std::to_string(v.get<std::uint64_t>()) + "`";
    case json::value_t::number_float:
      return "floating point `" + v.dump() + "`";
    case json::value_t::string:
      return "string " + v.dump();
    case json::value_t::array:
      return "sequence";
    case json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

// value_ is a reference, so the document must outlive the reader. In the array form the length
// must equal the declared count: 3 elements for 4 fields gives "invalid length 3, expected struct
// R with 4 elements".
RecordReader::RecordReader(const json& value, std::string record, std::vector<std::string> fields,
                           bool allow_array)
    : value_(value), record_(std::move(record)), fields_(std::move(fields)) {
  if (value_.is_object()) return;
  if (value_.is_array() && allow_array) {
    is_array_ = true;
    if (value_.size() != fields_.size()) {
      fail("invalid length " + std::to_string(value_.size()) + ", expected struct " + record_ +
           " with " + std::to_string(fields_.size()) + " elements");
    }
    return;
  }
  // The reader is still built; after this error every read returns its default.
  fail("invalid type: " + describe_json(value_) + ", expected struct " + record_);
}

void RecordReader::fail(std::string message) {
  if (!error_) error_ = std::move(message);
}

std::string RecordReader::record_name() const {
  if (is_array_) return "struct " + record_ + " with " + std::to_string(fields_.size()) + " elements";
  return "struct " + record_;
}

// Every getter goes through here, so after the first error all of them return defaults. In the
// array form a key is found by its declared position; a key that is not declared fails. Object
// keys that are never asked for are ignored.
const json* RecordReader::find(const std::string& key) {
  if (error_) return nullptr;
  if (is_array_) {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (fields_[i] == key) return &value_[i];
    }
    fail("unknown field `" + key + "` in " + record_name());
    return nullptr;
  }
  auto it = value_.find(key);
  if (it == value_.end()) {
    fail("missing field `" + key + "` in " + record_name());
    return nullptr;
  }
  return &*it;
}

std::string RecordReader::type_error(const json& v, std::string_view expected) const {
  return "invalid type: " + describe_json(v) + ", expected " + std::string(expected) +
         " in " + record_name();
}

std::string RecordReader::str(const std::string& key) {
  const json* v = find(key);
  if (!v) return {};
  if (!v->is_string()) {
    fail(type_error(*v, "a string for field `" + key + "`"));
    return {};
  }
  return v->get<std::string>();
}

std::optional<std::string> RecordReader::opt_str(const std::string& key) {
  const json* v = find(key);
  // A missing key still fails through find; only an explicit null gives nothing without an error.
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_string()) {
    fail(type_error(*v, "a string or null for field `" + key + "`"));
    return std::nullopt;
  }
  return v->get<std::string>();
}

std::uint64_t RecordReader::u64(const std::string& key) {
  const json* v = find(key);
  if (!v) return 0;
  // Either integer kind is accepted when it is not negative; a float such as 5.0 is refused.
  if (v->is_number_unsigned()) return v->get<std::uint64_t>();
  if (v->is_number_integer() && v->get<std::int64_t>() >= 0) {
    return static_cast<std::uint64_t>(v->get<std::int64_t>());
  }
  fail(type_error(*v, "u64 for field `" + key + "`"));
  return 0;
}

std::uint32_t RecordReader::u32(const std::string& key) {
  const json* v = find(key);
  if (!v) return 0;
  std::uint64_t n = 0;
  bool is_int = false;
  if (v->is_number_unsigned()) {
    n = v->get<std::uint64_t>();
    is_int = true;
  } else if (v->is_number_integer() && v->get<std::int64_t>() >= 0) {
    n = static_cast<std::uint64_t>(v->get<std::int64_t>());
    is_int = true;
  }
  // Values above 4294967295 fail, e.g. 4294967296.
  if (!is_int || n > std::numeric_limits<std::uint32_t>::max()) {
    fail(type_error(*v, "u32 for field `" + key + "`"));
    return 0;
  }
  return static_cast<std::uint32_t>(n);
}

std::int64_t RecordReader::i64(const std::string& key) {
  const json* v = find(key);
  if (!v) return 0;
  // is_number_integer is true for unsigned values too, so those are excluded here and checked
  // against the int64 maximum below.
  if (v->is_number_integer() && !v->is_number_unsigned()) return v->get<std::int64_t>();
  if (v->is_number_unsigned() &&
      v->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return static_cast<std::int64_t>(v->get<std::uint64_t>());
  }
  fail(type_error(*v, "i64 for field `" + key + "`"));
  return 0;
}

double RecordReader::f64(const std::string& key) {
  const json* v = find(key);
  if (!v) return 0;
  // Any number is accepted; integers are converted to double.
  if (v->is_number()) return v->get<double>();
  fail(type_error(*v, "f64 for field `" + key + "`"));
  return 0;
}

bool RecordReader::boolean(const std::string& key) {
  const json* v = find(key);
  if (!v) return false;
  if (v->is_boolean()) return v->get<bool>();
  fail(type_error(*v, "a boolean for field `" + key + "`"));
  return false;
}

std::vector<std::string> RecordReader::str_list(const std::string& key) {
  const json* v = find(key);
  if (!v) return {};
  if (!v->is_array()) {
    fail(type_error(*v, "a sequence of strings for field `" + key + "`"));
    return {};
  }
  std::vector<std::string> out;
  out.reserve(v->size());
  for (const auto& e : *v) {
    // One non-string element fails the whole list, which comes back empty.
    if (!e.is_string()) {
      fail(type_error(e, "a string in field `" + key + "`"));
      return {};
    }
    out.push_back(e.get<std::string>());
  }
  return out;
}

json RecordReader::any(const std::string& key) {
  const json* v = find(key);
  // A JSON null comes back both for a real null and after an error, so callers check ok().
  return v ? *v : json();
}

// The pointer is into value_ and stays valid as long as the document does.
const json* RecordReader::raw(const std::string& key) { return find(key); }

}  // namespace kw
