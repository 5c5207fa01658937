/*
 * Tests for the strict JSON layer: parse_strict refuses input a lenient parser would take, and
 * with a PayloadField tolerates repeated keys only inside that one field, keeping the last value.
 * RecordReader reads declared fields from an object by name or from an array by position, and its
 * error text names the record. The writers and the UTF-8 check are covered too.
 */
#include <gtest/gtest.h>

#include "common/strict_json.h"

namespace kw {
namespace {

// One refused input and a piece of text its error message must contain.
struct BadInput {
  const char* name;
  std::string text;
  const char* expected_fragment;
};

TEST(StrictJson, RefusesWhatTheLenientParserWouldTake) {
  // Depth counts open arrays and objects, so 129 nested brackets are refused while 128 pass.
  const std::vector<BadInput> cases = {
      {"byte-order mark", "\xEF\xBB\xBF{\"a\":1}", "byte-order mark"},
      {"duplicate key", R"({"a":1,"a":2})", "duplicate field `a`"},
      {"duplicate key nested", R"({"x":{"b":1,"b":1}})", "duplicate field `b`"},
      {"trailing text", R"({"a":1} x)", "parse error"},
      {"second document", R"({"a":1}{"a":2})", "parse error"},
      {"empty", "", "parse error"},
      {"not UTF-8 in a string", "{\"a\":\"\xC3\x28\"}", "UTF-8"},
      {"deeper than 128", std::string(129, '[') + std::string(129, ']'), "nesting deeper than 128"},
      {"comment", "{\"a\":1 /* no */}", "parse error"},
  };
  for (const auto& c : cases) {
    auto r = parse_strict(c.text);
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_NE(r.error().find(c.expected_fragment), std::string::npos)
        << c.name << ": " << r.error();
  }
}

TEST(StrictJson, AcceptsWhiteSpaceAroundAndDepthOf128) {
  EXPECT_TRUE(parse_strict(" \n{\"a\": [1, 2]}\r\n\t ").ok());
  EXPECT_TRUE(parse_strict(std::string(128, '[') + std::string(128, ']')).ok());
  // Keys come back sorted: b, a becomes a, b, and inside a, d, c becomes c, d.
  auto r = parse_strict(R"({"b":1,"a":{"d":2,"c":3}})");
  ASSERT_TRUE(r.ok());
  // Plain json keeps keys in byte order, so a value written back has sorted keys.
  EXPECT_EQ(to_compact(*r), R"({"a":{"c":3,"d":2},"b":1})");
}

TEST(StrictJson, APayloadFieldKeepsTheLastValueOfARepeatedKeyAndNothingElseDoes) {
  // The payload is the value of the key "content" in the object form, or element 1 in the array
  // form.
  const PayloadField content{"content", 1};
  struct Case {
    const char* name;
    std::string text;
    std::string expected;  // the compact document, or a part of the error
    bool ok;
  };
  // Repeated keys are tolerated at any depth inside the payload, and a repeated object is replaced
  // whole; the payload key itself repeated, duplicates in other fields or indexes, and a "content"
  // key below the top level all still fail.
  const std::vector<Case> cases = {
      {"object form", R"({"id":"x","content":{"a":1,"b":2,"a":3}})",
       R"({"content":{"a":3,"b":2},"id":"x"})", true},
      {"nested deep in the payload", R"({"content":[{"k":{"z":1,"z":[1]}}],"id":"x"})",
       R"({"content":[{"k":{"z":[1]}}],"id":"x"})", true},
      {"a repeated object is replaced whole", R"({"content":{"o":{"a":1},"o":{"b":2}}})",
       R"({"content":{"o":{"b":2}}})", true},
      {"array form at its index", R"(["x",{"a":1,"a":2}])", R"(["x",{"a":2}])", true},
      {"the record's own key twice", R"({"content":{},"content":{}})", "duplicate field `content`",
       false},
      {"another field's object", R"({"other":{"a":1,"a":2},"content":{}})", "duplicate field `a`",
       false},
      {"array form, another index", R"([{"a":1,"a":2},{}])", "duplicate field `a`", false},
      {"after the payload closed", R"({"content":{"a":1},"x":{"b":1,"b":2}})",
       "duplicate field `b`", false},
      {"the payload key below the top", R"({"x":{"content":{"a":1,"a":2}}})",
       "duplicate field `a`", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = parse_strict(c.text, content);
    ASSERT_EQ(r.ok(), c.ok) << (r.ok() ? to_compact(*r) : r.error());
    if (c.ok) {
      EXPECT_EQ(to_compact(*r), c.expected);
    } else {
      EXPECT_NE(r.error().find(c.expected), std::string::npos) << r.error();
    }
  }
  // Without a payload field every repeated key is an error.
  EXPECT_FALSE(parse_strict(R"({"content":{"a":1,"a":2}})").ok());
}

struct RecordCase {
  const char* name;
  const char* text;
  const char* expected;  // empty: reads fine
};

TEST(RecordReader, ReadsDeclaredFieldsAndNamesTheRecordInErrors) {
  const std::vector<RecordCase> cases = {
      {"object", R"({"version":1,"salt":"ab","extra":true})", ""},
      {"array form", R"([1,"ab"])", ""},
      {"missing key", R"({"version":1})", "missing field `salt` in struct Meta"},
      {"wrong type", R"({"version":"1","salt":"ab"})",
       "invalid type: string \"1\", expected u32 for field `version` in struct Meta"},
      {"negative u32", R"({"version":-1,"salt":"ab"})", "expected u32"},
      {"u32 overflow", R"({"version":4294967296,"salt":"ab"})", "expected u32"},
      {"float for integer", R"({"version":1.0,"salt":"ab"})", "expected u32"},
      {"array too short", R"([1])", "invalid length 1, expected struct Meta with 2 elements"},
      {"array element type", R"(["x","ab"])", "in struct Meta with 2 elements"},
      {"not a record", R"(5)", "invalid type: integer `5`, expected struct Meta"},
  };
  for (const auto& c : cases) {
    auto doc = parse_strict(c.text);
    ASSERT_TRUE(doc.ok()) << c.name;
    // The declared field order also gives the array positions: version is element 0, salt element
    // 1; undeclared keys such as extra are ignored.
    RecordReader r(*doc, "Meta", {"version", "salt"});
    auto version = r.u32("version");
    auto salt = r.str("salt");
    // An empty expected text means the record must read as version 1 and salt "ab".
    if (std::string(c.expected).empty()) {
      ASSERT_TRUE(r.ok()) << c.name << ": " << r.error();
      EXPECT_EQ(version, 1u);
      EXPECT_EQ(salt, "ab");
    } else {
      ASSERT_FALSE(r.ok()) << c.name;
      EXPECT_NE(r.error().find(c.expected), std::string::npos) << c.name << ": " << r.error();
    }
  }
}

TEST(JsonWriters, PrettyIsTwoSpacesWithoutFinalNewline) {
  // ordered_json keeps insertion order, unlike the sorted keys above; to_pretty indents by two
  // spaces and ends without a newline.
  ordered_json j;
  j["version"] = 1;
  j["salt"] = "ab";
  j["list"] = json::array({1});
  EXPECT_EQ(to_pretty(j), "{\n  \"version\": 1,\n  \"salt\": \"ab\",\n  \"list\": [\n    1\n  ]\n}");
  EXPECT_EQ(to_compact(j), R"({"version":1,"salt":"ab","list":[1]})");
}

TEST(Utf8, ValidatesSequences) {
  EXPECT_TRUE(is_valid_utf8("a\xC3\xA9\xF0\x9F\x98\x80"));
  // Each listed byte string must be refused.
  for (const char* bad : {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF"}) {
    EXPECT_FALSE(is_valid_utf8(bad)) << bad;
  }
}

}  // namespace
}  // namespace kw
