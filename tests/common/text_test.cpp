#include <gtest/gtest.h>

#include "common/text.h"

namespace kw {
namespace {

TEST(TrimWhiteSpace, RemovesUnicodeWhiteSpaceAtBothEndsOnly) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"  abc\t\n", "abc"},
      {"\xC2\xA0" "a b" "\xE3\x80\x80", "a b"},   // no-break space, ideographic space
      {"\xE2\x80\xA8x\xC2\x85", "x"},              // line separator, next line
      {"\xE2\x80\x8B" "a", "\xE2\x80\x8B" "a"},   // zero-width space is not white space
      {" \xFF ", "\xFF"},                          // invalid bytes are never white space
      {"\xE3\x80", "\xE3\x80"},                    // truncated character stays
      {" \t ", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trim_white_space(c.in), c.out) << c.in;
  }
  EXPECT_TRUE(is_blank("\xE2\x80\x83 \r\n"));
  EXPECT_FALSE(is_blank(" . "));
}

TEST(Utf8CharAt, DecodesOrRefuses) {
  std::uint32_t cp = 0;
  EXPECT_EQ(utf8_char_at("\xF0\x9F\x98\x80", 0, &cp), 4u);
  EXPECT_EQ(cp, 0x1F600u);
  EXPECT_EQ(utf8_char_at("\xC0\x80", 0, &cp), 0u);      // overlong
  EXPECT_EQ(utf8_char_at("\xED\xA0\x80", 0, &cp), 0u);  // surrogate
  EXPECT_EQ(utf8_char_at("a", 1, &cp), 0u);             // past the end
}

// Only A to Z change: other letters (and the bytes of their UTF-8 form) stay as they are.
TEST(AsciiLower, LowersOnlyAsciiLetters) {
  EXPECT_EQ(ascii_lower("KEEPWELL.EXE"), "keepwell.exe");
  EXPECT_EQ(ascii_lower("Ärger-Z@[`{"), "Ärger-z@[`{");
  EXPECT_EQ(ascii_lower(std::string_view("A\0B", 3)), std::string("a\0b", 3));
  EXPECT_EQ(ascii_lower(""), "");
}

// A byte bound never splits a character, and a run of bytes that is no character is still cut
// at the bound rather than emptied.
TEST(Utf8Prefix, CutsBetweenCharactersWithinTheBound) {
  struct Case {
    std::string in;
    std::size_t max;
    std::string out;
  };
  const std::string emoji = "\xF0\x9F\x98\x80";
  const std::string stray(10, '\x80');
  const Case cases[] = {
      {"abc", 5, "abc"},
      {"abc", 3, "abc"},
      {"ab" + emoji, 5, "ab"},
      {"ab" + emoji, 6, "ab" + emoji},
      {"\xC3\xA9\xC3\xA9", 3, "\xC3\xA9"},
      {stray, 4, std::string(4, '\x80')},
      {"", 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8_prefix(c.in, c.max), c.out) << c.in << " " << c.max;
}

}  // namespace
}  // namespace kw
