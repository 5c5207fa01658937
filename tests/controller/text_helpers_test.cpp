// The controller's pure text helpers: previews counted in scalar values, date parts cut on a
// character boundary, initials with full upper-casing, the JSON pickers, and the bounds of the
// texts and tags a sibling application sends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/app_shell/shell_helpers.h"

namespace kw::ui {
namespace {

std::string repeat(const std::string& unit, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += unit;
  return out;
}

TEST(TruncatePreview, CutsAfter110ScalarValuesWhateverTheirWidth) {
  struct Case {
    const char* name;
    std::string unit;  // one scalar value
  };
  const Case cases[] = {{"ascii", "a"},
                        {"two-byte", "é"},
                        {"three-byte", "€"},
                        {"astral", "😀"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(truncate_preview(repeat(c.unit, 110)), repeat(c.unit, 110));
    EXPECT_EQ(truncate_preview(repeat(c.unit, 111)), repeat(c.unit, 110) + "\u2026");
    EXPECT_EQ(truncate_preview(repeat(c.unit, 200)), repeat(c.unit, 110) + "\u2026");
  }
  // 100 characters of four bytes each: 400 bytes, but short enough to stay whole.
  EXPECT_EQ(truncate_preview(repeat("😀", 100)), repeat("😀", 100));
  EXPECT_EQ(truncate_preview(""), "");
}

TEST(TruncatePreview, CountsACombiningMarkAsItsOwnScalarValue) {
  // "e" + U+0301 is one visible letter but two scalar values: 60 of them are 120 values.
  const std::string text = repeat("e\u0301", 60);
  const std::string cut = truncate_preview(text);
  EXPECT_EQ(cut, repeat("e\u0301", 55) + "\u2026");
  EXPECT_EQ(scalar_count(cut), 111u);
}

TEST(DatePrefix, KeepsTenBytesAndNeverSplitsACharacter) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"2026-03-04T10:20:30+00:00", "2026-03-04"},
      {"2026-03-04", "2026-03-04"},
      {"short", "short"},
      {"", ""},
      // "é" occupies bytes 10 and 11: the cut would split it, so it ends before it.
      {"123456789é-rest", "123456789"},
      // Bytes 9 and 10: it ends at the cut and stays.
      {"12345678é-rest", "12345678é"},
      // "😀" occupies bytes 8 to 11.
      {"1234567😀xyz", "1234567"},
      // A character that ends exactly at byte 10 stays.
      {"1234567€xyz", "1234567€"},
  };
  for (const Case& c : cases) EXPECT_EQ(date_prefix(c.in), c.out) << c.in;
}

TEST(InitialsOf, TakesTheFirstTwoWordsUpperCased) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"Vault Owner", "VO"},
      {"  ada \t  lovelace  king ", "AL"},
      {"plato", "P"},
      {"", ""},
      {" \n\u3000 ", ""},
      {"élodie durand", "ÉD"},
      // Full upper-case mapping: one character may become two.
      {"ßeta ﬁne", "SSFI"},
      // Non-breaking and ideographic spaces separate words too.
      {"anna\u00A0bella\u3000carla", "AB"},
      {"😀 smile", "😀S"},
  };
  for (const Case& c : cases) EXPECT_EQ(initials_of(c.in), c.out) << c.in;
}

TEST(JsonPickers, SkipWhatIsNotAsked) {
  const json list = json::parse(R"([1, "a", {"text": ""}, "b", {"text": "t"}, null, "c", "d"])");
  EXPECT_EQ(first_strings(list, 3), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(first_strings(json::parse(R"([1, "x", {}])"), 3), std::vector<std::string>{"x"});
  EXPECT_TRUE(first_strings(json::object(), 3).empty());

  ASSERT_TRUE(first_text_entry(list).has_value());
  EXPECT_EQ(*first_text_entry(list), json::parse(R"({"text": "t"})"));
  EXPECT_FALSE(first_text_entry(json::parse(R"([{"text": 1}, "text"])")).has_value());

  EXPECT_EQ(first_json_string(list), std::optional<std::string>("a"));
  EXPECT_FALSE(first_json_string(json::parse("[1, 2]")).has_value());

  const json obj = json::parse(R"({"a": 1})");
  EXPECT_EQ(field_or_null(obj, "a"), json(1));
  EXPECT_TRUE(field_or_null(obj, "b").is_null());
  EXPECT_TRUE(field_or_null(json::array(), "a").is_null());
}

TEST(SplitCommaList, DropsBlankPartsAndTrims) {
  EXPECT_EQ(split_comma_list("  work , ,growth,\u00A0 ,  life  ,,"),
            (std::vector<std::string>{"work", "growth", "life"}));
  EXPECT_TRUE(split_comma_list("").empty());
  EXPECT_TRUE(split_comma_list(" , ,").empty());
}

// bounded_text keeps the start, bounded_tail the end (a path's last part).
TEST(BoundedText, KeepsAShortTextWholeAndCutsALongOneOnACharacterBoundary) {
  struct Case {
    const char* name;
    std::string unit;  // one scalar value
  };
  const Case cases[] = {{"ascii", "a"}, {"two-byte", "é"}, {"three-byte", "€"}, {"astral", "😀"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bounded_text(repeat(c.unit, 5), 5), repeat(c.unit, 5));
    EXPECT_EQ(bounded_text(repeat(c.unit, 6), 5), repeat(c.unit, 5) + "\u2026");
    EXPECT_EQ(bounded_text(repeat(c.unit, 100000), kRowTextChars),
              repeat(c.unit, static_cast<int>(kRowTextChars)) + "\u2026");
    EXPECT_EQ(bounded_tail(repeat(c.unit, 5), 5), repeat(c.unit, 5));
    EXPECT_EQ(bounded_tail("/" + repeat(c.unit, 5), 5), "\u2026" + repeat(c.unit, 5));
    EXPECT_EQ(bounded_tail(repeat(c.unit, 6) + "/x", 3), "\u2026" + c.unit + "/x");
  }
  EXPECT_EQ(bounded_text("", 0), "");
  EXPECT_EQ(bounded_text("x", 0), "\u2026");
  EXPECT_EQ(bounded_tail("", 0), "");
  EXPECT_EQ(bounded_tail("x", 0), "\u2026");
}

TEST(BoundedTags, ShowsWholeTagsWithinTheBoundsAndCountsTheRest) {
  struct Case {
    const char* name;
    std::vector<std::string> tags;
    std::size_t max_tags;
    std::size_t max_chars;
    std::vector<std::string> shown;
    std::size_t more;
  };
  const Case cases[] = {
      {"none", {}, 3, 20, {}, 0},
      {"all fit", {"a", "bb", "ccc"}, 3, 20, {"a", "bb", "ccc"}, 0},
      // "a, bb, ccc" is exactly 10 characters.
      {"exactly the characters", {"a", "bb", "ccc"}, 3, 10, {"a", "bb", "ccc"}, 0},
      {"one character short", {"a", "bb", "ccc"}, 3, 9, {"a", "bb"}, 1},
      {"too many", {"a", "b", "c", "d", "e"}, 3, 100, {"a", "b", "c"}, 2},
      // A later tag that does not fit is left out whole, never cut.
      {"long later tag", {"a", std::string(50, 'x'), "b"}, 3, 20, {"a"}, 2},
      // A first tag alone too long is cut, so that the line shows something.
      {"long first tag", {repeat("é", 30), "b"}, 3, 20, {repeat("é", 20) + "\u2026"}, 1},
      {"empty tags count", {"", "", "a"}, 2, 20, {"", ""}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ShownTags shown = bounded_tags(c.tags, c.max_tags, c.max_chars);
    EXPECT_EQ(shown.tags, c.shown);
    EXPECT_EQ(shown.more, c.more);
  }
}

// The line carries no count (the window cuts it again at its right edge, where a count would no
// longer be true): the tags left out are one "…" after the whole tags shown.
TEST(TagLine, JoinsWholeTagsAndEndsInAnEllipsisForTheRest) {
  const auto numbered = [](int n, const std::string& stem) {
    std::vector<std::string> tags;
    for (int i = 0; i < n; ++i) tags.push_back(stem + std::to_string(i));
    return tags;
  };
  const auto joined = [](std::vector<std::string> tags, std::size_t n) {
    tags.resize(n);
    return join_texts(tags, ", ");
  };
  const std::vector<std::string> all_shown = numbered(static_cast<int>(kShownTags), "t");
  const std::vector<std::string> many = numbered(100000, "tag");
  // Tags of 20 and 21 characters: 13 of them with their separators make 287 characters, a
  // 14th would pass 300.
  const std::vector<std::string> wide = numbered(30, repeat("w", 18) + "_");
  const std::vector<std::string> huge_first = {repeat("é", 400), "b"};
  struct Case {
    const char* name;
    std::vector<std::string> tags;
    std::string line;
  };
  const Case cases[] = {
      {"none", {}, ""},
      {"two", {"work", "growth"}, "work, growth"},
      {"as many as a line takes", all_shown, joined(all_shown, kShownTags)},
      {"more than a line takes", many, joined(many, kShownTags) + ", \u2026"},
      {"more characters than a line takes", wide, joined(wide, 13) + ", \u2026"},
      // Cut alone, the first tag already ends in "…".
      {"a first tag too long", huge_first, repeat("é", static_cast<int>(kRowTextChars)) + "\u2026"},
  };
  for (const Case& c : cases) EXPECT_EQ(tag_line(c.tags), c.line) << c.name;
}

}  // namespace
}  // namespace kw::ui
