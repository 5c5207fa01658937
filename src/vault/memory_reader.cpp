/*
 * Reads one memory record from JSON text in two ways that share the eight field names of
 * memory_fields. read_memory_direct makes a single pass with DirectReader, filling a Memory as it
 * goes; it yields nothing, rather than an error, on any text outside the shape it handles.
 * read_memory_full parses strictly and gives the JSON reader's error text. is_utf8 checks raw
 * bytes, skipping pure-ASCII stretches eight bytes at a time.
 */
#include "vault/memory_reader.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/strict_json.h"

namespace kw::vault::detail {
namespace {

// The order of these names must match DirectReader's Field enum: field_of returns an index into
// this list, and that index is used as the Field value, so reordering one without the other stores
// values in the wrong members.
const std::vector<std::string>& memory_fields() {
  static const std::vector<std::string> fields = {"id",         "kind",       "title", "content",
                                                  "created_at", "updated_at", "tags",  "source"};
  return fields;
}

// The accepted names are listed from kMemoryKinds in the error text; with two kinds named A and B
// the message ends "expected one of `A`, `B`".
Result<MemoryKind> read_kind(const json& v) {
  if (!v.is_string()) {
    return err("invalid type: " + describe_json(v) + ", expected variant identifier");
  }
  const auto& name = v.get_ref<const std::string&>();
  if (auto k = kind_from_name(name)) return *k;
  std::string expected;
  for (std::size_t i = 0; i < kMemoryKinds.size(); ++i) {
    expected += (i ? ", `" : "`") + std::string(kind_name(kMemoryKinds[i])) + "`";
  }
  return err("unknown variant `" + name + "`, expected one of " + expected);
}

// Nesting the direct pass handles; deeper content goes to the full reader (which allows up to
// its own limit).
constexpr int kDirectMaxDepth = 64;

// One pass over the text. Every method returns false as soon as the text leaves the shape it
// handles; the caller then falls back to the full reader.
class DirectReader {
 public:
  explicit DirectReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  // Succeeds only for an object holding each of the eight known fields exactly once, with any
  // unknown key at most once and nothing but whitespace after the closing brace. On false, `m` may
  // be partly filled; read_memory_direct drops it.
  bool memory(Memory& m) {
    skip_ws();
    if (!eat('{')) return false;
    enum Field { kId, kKind, kTitle, kContent, kCreated, kUpdated, kTags, kSource, kCount };
    bool seen[kCount] = {};
    std::vector<std::string> others;
    skip_ws();
    if (eat('}')) return false;  // every field is required
    std::string key;
    for (;;) {
      skip_ws();
      if (!string(key)) return false;
      skip_ws();
      if (!eat(':')) return false;
      skip_ws();
      int field = field_of(key);
      if (field >= 0) {
        // A known key given twice ends the direct pass.
        if (seen[field]) return false;
        seen[field] = true;
      }
      bool ok = false;
      switch (field) {
        case kId:
          ok = string(m.id);
          break;
        case kKind: {
          std::string name;
          ok = string(name);
          if (ok) {
            auto k = kind_from_name(name);
            ok = k.has_value();
            if (ok) m.kind = *k;
          }
          break;
        }
        case kTitle:
          ok = string(m.title);
          break;
        case kContent:
          ok = value(m.content, 1);
          break;
        case kCreated:
          ok = string(m.created_at);
          break;
        case kUpdated:
          ok = string(m.updated_at);
          break;
        case kTags:
          ok = string_list(m.tags);
          break;
        case kSource:
          ok = string(m.source);
          break;
        // Unknown keys are kept in a plain list to catch a repeat, and their values are still
        // parsed into a throwaway so the text's syntax is checked.
        default: {
          for (const auto& o : others) {
            if (o == key) return false;
          }
          others.push_back(key);
          json ignored;
          ok = value(ignored, 1);
          break;
        }
      }
      if (!ok) return false;
      skip_ws();
      if (eat(',')) continue;
      if (eat('}')) break;
      return false;
    }
    for (bool s : seen) {
      if (!s) return false;
    }
    skip_ws();
    return p_ == end_;
  }

 private:
  static int field_of(const std::string& key) {
    const auto& fields = memory_fields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (fields[i] == key) return static_cast<int>(i);
    }
    return -1;
  }

  bool eat(char c) {
    if (p_ < end_ && *p_ == c) {
      ++p_;
      return true;
    }
    return false;
  }

  void skip_ws() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  // Takes exactly four hex digits in either case and consumes them even when one is bad; "00e9"
  // gives 0xE9.
  bool hex4(std::uint32_t& out) {
    if (end_ - p_ < 4) return false;
    out = 0;
    for (int i = 0; i < 4; ++i) {
      char c = *p_++;
      out <<= 4;
      if (c >= '0' && c <= '9') {
        out |= static_cast<std::uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        out |= static_cast<std::uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        out |= static_cast<std::uint32_t>(c - 'A' + 10);
      } else {
        return false;
      }
    }
    return true;
  }

  // Encodes a code point in one to four bytes; for example 0xE9 becomes C3 A9 (0xC0|3 and
  // 0x80|0x29).
  static void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  // Only the eight JSON escapes are accepted. Raw bytes are checked as UTF-8 per run, and `out` is
  // cleared first, so a reused key buffer starts empty.
  bool string(std::string& out) {
    if (!eat('"')) return false;
    out.clear();
    for (;;) {
      // A run of plain bytes. UTF-8 sequences never contain the ASCII bytes that end a run, so
      // checking each run on its own checks the whole string.
      const char* run = p_;
      bool high = false;
      while (p_ < end_) {
        unsigned char c = static_cast<unsigned char>(*p_);
        if (c == '"' || c == '\\' || c < 0x20) break;
        high |= c >= 0x80;
        ++p_;
      }
      std::string_view chunk(run, static_cast<std::size_t>(p_ - run));
      if (high && !is_valid_utf8(chunk)) return false;
      out.append(chunk);
      if (p_ >= end_) return false;
      char c = *p_++;
      if (c == '"') return true;
      if (c != '\\') return false;  // an unescaped control character
      if (p_ >= end_) return false;
      switch (*p_++) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          std::uint32_t cp = 0;
          if (!hex4(cp)) return false;
          if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            std::uint32_t low = 0;
            if (!eat('\\') || !eat('u') || !hex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          append_utf8(out, cp);
          break;
        }
        default:
          return false;
      }
    }
  }

  // Only an array of strings is accepted. A trailing comma, as in ["a",], fails because string
  // needs an opening quote.
  bool string_list(std::vector<std::string>& out) {
    out.clear();
    if (!eat('[')) return false;
    skip_ws();
    if (eat(']')) return true;
    for (;;) {
      skip_ws();
      out.emplace_back();
      if (!string(out.back())) return false;
      skip_ws();
      if (eat(',')) continue;
      return eat(']');
    }
  }

  static bool digit(char c) { return c >= '0' && c <= '9'; }

  // Follows the JSON number grammar. A lone leading 0 ends the integer part, so "01" stops after
  // "0" and the caller then fails on the '1'. Fraction and exponent need at least one digit. Plain
  // integers become uint64 and negative ones int64 ("-0" gives 0); anything with a fraction or
  // exponent becomes a double. A value that overflows its type makes from_chars fail and the pass
  // gives up.
  bool number(json& out) {
    const char* start = p_;
    bool negative = eat('-');
    if (p_ >= end_) return false;
    if (*p_ == '0') {
      ++p_;
    } else if (digit(*p_)) {
      while (p_ < end_ && digit(*p_)) ++p_;
    } else {
      return false;
    }
    bool is_float = false;
    if (p_ < end_ && *p_ == '.') {
      ++p_;
      if (p_ >= end_ || !digit(*p_)) return false;
      while (p_ < end_ && digit(*p_)) ++p_;
      is_float = true;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ >= end_ || !digit(*p_)) return false;
      while (p_ < end_ && digit(*p_)) ++p_;
      is_float = true;
    }
    if (is_float) {
      double d = 0;
      auto r = std::from_chars(start, p_, d);
      if (r.ec != std::errc() || r.ptr != p_) return false;
      out = d;
    } else if (negative) {
      std::int64_t i = 0;
      auto r = std::from_chars(start, p_, i);
      if (r.ec != std::errc() || r.ptr != p_) return false;
      out = i;
    } else {
      std::uint64_t u = 0;
      auto r = std::from_chars(start, p_, u);
      if (r.ec != std::errc() || r.ptr != p_) return false;
      out = u;
    }
    return true;
  }

  // Checks that enough bytes remain before comparing, so a text cut short inside a literal fails
  // rather than reading past end_.
  bool literal(const char* word, std::size_t n) {
    if (static_cast<std::size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0) return false;
    p_ += n;
    return true;
  }

  // Content starts at depth 1, and a container is only opened below kDirectMaxDepth, so at most 63
  // nested containers pass here. A key given twice inside content fails this pass, although the
  // full reader keeps its last value.
  bool value(json& out, int depth) {
    if (p_ >= end_) return false;
    switch (*p_) {
      case '{': {
        if (depth >= kDirectMaxDepth) return false;
        ++p_;
        out = json::object();
        auto& obj = out.get_ref<json::object_t&>();
        skip_ws();
        if (eat('}')) return true;
        std::string key;
        for (;;) {
          skip_ws();
          if (!string(key)) return false;
          skip_ws();
          if (!eat(':')) return false;
          skip_ws();
          auto [it, inserted] = obj.emplace(std::move(key), json());
          if (!inserted) return false;  // a key given twice
          if (!value(it->second, depth + 1)) return false;
          skip_ws();
          if (eat(',')) continue;
          return eat('}');
        }
      }
      case '[': {
        if (depth >= kDirectMaxDepth) return false;
        ++p_;
        out = json::array();
        auto& arr = out.get_ref<json::array_t&>();
        skip_ws();
        if (eat(']')) return true;
        for (;;) {
          skip_ws();
          arr.emplace_back();
          if (!value(arr.back(), depth + 1)) return false;
          skip_ws();
          if (eat(',')) continue;
          return eat(']');
        }
      }
      case '"': {
        std::string s;
        if (!string(s)) return false;
        out = std::move(s);
        return true;
      }
      // `out` is set before the word is confirmed. On a mismatch the whole pass is abandoned
      // anyway, so the stray value is never used.
      case 't':
        out = true;
        return literal("true", 4);
      case 'f':
        out = false;
        return literal("false", 5);
      case 'n':
        out = nullptr;
        return literal("null", 4);
      default:
        return number(out);
    }
  }

  const char* p_;
  const char* end_;
};

}  // namespace

// Nothing is returned for any text the direct pass does not handle, including valid records with
// duplicate content keys or deep nesting; the caller is left to try read_memory_full.
std::optional<Memory> read_memory_direct(std::string_view text) {
  Memory m;
  DirectReader reader(text);
  if (!reader.memory(m)) return std::nullopt;
  return m;
}

// RecordReader takes the fields in turn and collects failures, including a bad kind passed to it
// through fail. The first check of r.ok() comes only after every field has been read, so one error
// does not stop the others from being read.
Result<Memory> read_memory_full(std::string_view text) {
  // Content is the owner's or a sender's own JSON: a key given twice there keeps its last value.
  auto doc = parse_strict(text, PayloadField{"content", 3});
  if (!doc.ok()) return err(doc.error());
  json& root = *doc;
  RecordReader r(root, "Memory", memory_fields());
  Memory m;
  m.id = r.str("id");
  if (const json* k = r.raw("kind")) {
    auto kind = read_kind(*k);
    if (kind.ok()) {
      m.kind = *kind;
    } else {
      r.fail(kind.error());
    }
  }
  m.title = r.str("title");
  m.content = r.any("content");
  m.created_at = r.str("created_at");
  m.updated_at = r.str("updated_at");
  m.tags = r.str_list("tags");
  m.source = r.str("source");
  if (!r.ok()) return err(r.error());
  return m;
}

// The first loop only skips whole 8-byte words whose bytes all lack the high bit. The second loop
// starts at the first word that had one, so the bytes before the first non-ASCII byte are ASCII,
// and only the rest is handed to is_valid_utf8. Empty input returns true.
bool is_utf8(std::string_view bytes) {
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    if (word & 0x8080808080808080ull) break;
  }
  for (; i < n; ++i) {
    if (static_cast<unsigned char>(bytes[i]) >= 0x80) return is_valid_utf8(bytes.substr(i));
  }
  return true;
}

}  // namespace kw::vault::detail
