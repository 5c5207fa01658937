// The one-pass memory reader must agree with the full strict reader: it reads the usual shapes
// itself, and leaves everything else (every error among them) to the full reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vault/memory_reader.h"
#include "vault/memory_store.h"

namespace kw::vault {
namespace {

// Runs the same texts through detail::read_memory_direct and detail::read_memory_full and compares
// the results. For texts the direct pass accepts, every field must match the full reader's, with
// content compared both as dumped text and as JSON type. For every other text, the direct pass
// must return nothing, and memory_from_json must agree with the full reader on success and on the
// error message. with_content wraps a chosen content value in fixed fields and can add extra
// members before the closing brace. A last test moves multibyte sequences through every position
// of an ASCII run to check detail::is_utf8.
std::string with_content(const std::string& content, const std::string& tail = "") {
  return R"({"id":"m","kind":"evidence","title":"T","content":)" + content +
         R"(,"created_at":"c","updated_at":"u","tags":["a","b"],"source":"s")" + tail + "}";
}

TEST(MemoryReader, TheDirectPassReadsUsualMemoriesExactlyAsTheFullReaderDoes) {
  const std::vector<std::string> texts = {
      with_content("null"),
      with_content(R"({"b":1,"a":[true,false,null,-0,0,-12,18446744073709551615,-9223372036854775808]})"),
      with_content(R"([0.5,-1.25e-3,1E+2,3.0,1e300,123456789012345678.0])"),
      with_content(R"("esc \" \\ \/ \b \f \n \r \t \u0041 \u00e9 \u20AC \ud83d\ude00 \u0000 end")"),
      with_content("\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\""),
      with_content(R"({"":{"":[[],{}]}})"),
      " \n\t{ \"source\" : \"s\" , \"tags\" : [ ] , \"updated_at\" : \"u\" , \"created_at\" : \"c\" ,"
      " \"content\" : { \"x\" : [ 1 , 2 ] } , \"title\" : \"\" , \"kind\" : \"connection\" ,"
      " \"id\" : \"z\" } \r\n",
      with_content("1", R"(,"extra":{"deep":[[[{"k":"v"}]]]},"other":[1,"x"])"),
  };
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    auto full = detail::read_memory_full(text);
    ASSERT_TRUE(full.ok()) << full.error();
    auto direct = detail::read_memory_direct(text);
    ASSERT_TRUE(direct.has_value());
    EXPECT_EQ(direct->id, full->id);
    EXPECT_EQ(direct->kind, full->kind);
    EXPECT_EQ(direct->title, full->title);
    // Content must agree both in its serialized text and in its top-level JSON type.
    EXPECT_EQ(direct->content.dump(), full->content.dump());
    EXPECT_EQ(direct->content.type(), full->content.type());
    EXPECT_EQ(direct->created_at, full->created_at);
    EXPECT_EQ(direct->updated_at, full->updated_at);
    EXPECT_EQ(direct->tags, full->tags);
    EXPECT_EQ(direct->source, full->source);
  }
}

TEST(MemoryReader, EverythingElseIsLeftToTheFullReader) {
  // deep opens 101 arrays and closes all 101, so as content it sits one level further in, inside
  // the record object.
  std::string deep = "[";
  for (int i = 0; i < 100; ++i) deep += "[";
  deep += std::string(101, ']');
  struct Case {
    std::string text;
    bool full_reads;  // what the full reader says of it
  };
  // The true cases are valid memories the direct pass declines: the array form, deep nesting, an
  // integer past 64 bits and duplicate keys inside content. The false cases are errors: record
  // keys repeated, trailing text, a byte order mark, lone surrogates, raw control characters,
  // broken or surrogate-encoding UTF-8, malformed numbers, literals and escapes, a trailing comma,
  // a wrong-case kind, a non-string tag or id, a missing source, and empty text or object.
  const std::vector<Case> cases = {
      {R"(["m","evidence","T",null,"c","u",[],"s"])", true},  // the array form
      {with_content(deep), true},                            // deep, but within the reader's limit
      {with_content("18446744073709551616"), true},           // an integer that only fits a double
      {with_content(R"({"a":1,"a":2})"), true},  // content keeps the last value of a key
      {with_content(R"({"a":{"b":1,"b":2}})"), true},
      {with_content("1", R"(,"x":1,"x":2)"), false},
      {with_content("1", R"(,"title":"again")"), false},
      {with_content("1") + " x", false},
      {"\xEF\xBB\xBF" + with_content("1"), false},
      {with_content(R"("\udc00")"), false},
      {with_content(R"("\ud800x")"), false},
      {with_content("\"tab\there\""), false},
      {with_content("\"\xC3\x28\""), false},
      {with_content("\"\xED\xA0\x80\""), false},
      {with_content("01"), false},
      {with_content("1."), false},
      {with_content(".5"), false},
      {with_content("+1"), false},
      {with_content("-"), false},
      {with_content("1e"), false},
      {with_content("tru"), false},
      {with_content(R"("\x")"), false},
      {with_content("[1,]"), false},
      {R"({"id":"m","kind":"Evidence","title":"T","content":1,"created_at":"c","updated_at":"u","tags":[],"source":"s"})", false},
      {R"({"id":"m","kind":"evidence","title":"T","content":1,"created_at":"c","updated_at":"u","tags":[1],"source":"s"})", false},
      {R"({"id":"m","kind":"evidence","title":"T","content":1,"created_at":"c","updated_at":"u","tags":[]})", false},
      {R"({"id":1,"kind":"evidence","title":"T","content":1,"created_at":"c","updated_at":"u","tags":[],"source":"s"})", false},
      {"", false},
      {"{}", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The direct pass must decline every case here, whether or not the full reader accepts it.
    EXPECT_FALSE(detail::read_memory_direct(c.text).has_value());
    auto full = detail::read_memory_full(c.text);
    EXPECT_EQ(full.ok(), c.full_reads) << (full.ok() ? "" : full.error());
    // memory_from_json gives the full reader's answer either way.
    auto m = memory_from_json(c.text);
    EXPECT_EQ(m.ok(), c.full_reads);
    // Where both fail, the message itself must match, so memory_from_json reports exactly the full
    // reader's error.
    if (!m.ok() && !full.ok()) {
      EXPECT_EQ(m.error(), full.error());
    }
  }
}

TEST(MemoryReader, Utf8CheckAgreesOnEveryPosition) {
  // Inserting at each of the 38 positions, 0 through 37, puts the sequence at the start, at the
  // end and at every point between.
  const std::string ascii(37, 'a');
  for (std::size_t at = 0; at <= ascii.size(); ++at) {
    SCOPED_TRACE(at);
    std::string good = ascii;
    // \xC3\xA9 is a complete two-byte sequence, \xC3 alone is cut short, and \xED\xA0\x80 encodes
    // a UTF-16 surrogate, which UTF-8 forbids.
    good.insert(at, "\xC3\xA9");
    EXPECT_TRUE(detail::is_utf8(good));
    std::string bad = ascii;
    bad.insert(at, "\xC3");
    EXPECT_FALSE(detail::is_utf8(bad));
    std::string surrogate = ascii;
    surrogate.insert(at, "\xED\xA0\x80");
    EXPECT_FALSE(detail::is_utf8(surrogate));
  }
  // Pure ASCII and the empty string are both valid.
  EXPECT_TRUE(detail::is_utf8(ascii));
  EXPECT_TRUE(detail::is_utf8(""));
}

}  // namespace
}  // namespace kw::vault
