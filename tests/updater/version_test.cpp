/*
 * Checks the updater's version and manifest parsing. parse_version turns text into a three-part
 * Version, and parse_version_part reads one dot-separated part and advances a shared position.
 * Comparing Versions decides whether a release is newer than kAppVersion, and parse_manifest reads
 * the manifest JSON into version, url and optional notes.
 */
#include <gtest/gtest.h>

#include <string>

#include "updater/updater.h"
#include "updater/version.h"

namespace kw::updater {
namespace {

// One table row: the input text and the exact Version it must parse to.
struct VersionCase {
  std::string text;
  Version want;
};

// Each part is read on its own. A part that is not an unsigned ASCII decimal, with at most one
// leading "+" and a value that fits in 32 bits, becomes zero while the other parts still count.
// For example "1.4294967296.7" keeps 1 and 7 but zeroes the middle, and "1.2.3 " loses only the
// patch to its trailing space.
TEST(ParseVersion, ReadsThreeDecimalPartsAndCountsEveryOtherPartAsZero) {
  const VersionCase cases[] = {
      {"0.3.1", {0, 3, 1}},
      {"0.3.0", {0, 3, 0}},
      {"0.3.2", {0, 3, 2}},
      {"0.4", {0, 4, 0}},
      {"1", {1, 0, 0}},
      {"v1.0.0", {0, 0, 0}},        // a prefix letter spoils the first part
      {"0.3.1.9", {0, 3, 1}},       // parts after the third are ignored
      {"0.3.1-beta", {0, 3, 0}},    // "1-beta" is not a number
      {"+0.+4.0", {0, 4, 0}},       // a leading "+" is allowed
      {"", {0, 0, 0}},
      {"+", {0, 0, 0}},             // a sign without digits
      {"++1.2.3", {0, 2, 3}},
      {"-1.2.3", {0, 2, 3}},
      {"1..2", {1, 0, 2}},          // an empty part
      {"1.", {1, 0, 0}},
      {".5", {0, 5, 0}},
      {" 1", {0, 0, 0}},            // not trimmed
      {"1.2.3 ", {1, 2, 0}},
      {"1.2.3\n", {1, 2, 0}},
      {"4294967295.0.1", {4294967295u, 0, 1}},
      {"4294967296", {0, 0, 0}},    // 2^32 overflows
      {"1.4294967296.7", {1, 0, 7}},
      {"1.99999999999999999999999.2", {1, 0, 2}},
      {"007.08.009", {7, 8, 9}},
      {"１.2.3", {0, 2, 3}},        // a full-width digit is not an ASCII digit
  };
  for (const auto& c : cases) {
    const Version got = parse_version(c.text);
    // Printing the parsed parts shows what a failing row produced, not only that it differed from
    // the expected value.
    EXPECT_EQ(got, c.want) << "\"" << c.text << "\" gave " << got.major << "." << got.minor
                           << "." << got.patch;
  }
}

TEST(ParseVersion, PartReaderWalksThePartsAndReadsZeroPastTheEnd) {
  // Traced: the first call reads 12 and leaves pos at 3, just past the dot. The second reads "+3"
  // and, finding no further dot, sets pos to npos. Every later call on npos reads 0 and keeps
  // npos, which is how a short version gets a zero minor or patch.
  const std::string text = "12.+3";
  std::size_t pos = 0;
  EXPECT_EQ(parse_version_part(text, pos), 12u);
  EXPECT_EQ(pos, 3u);
  EXPECT_EQ(parse_version_part(text, pos), 3u);
  EXPECT_EQ(pos, std::string::npos);
  EXPECT_EQ(parse_version_part(text, pos), 0u);
  EXPECT_EQ(pos, std::string::npos);
}

TEST(ParseVersion, OnlyAStrictlyNewerVersionIsAnUpdateOverTheRunningOne) {
  const Version current = parse_version(kAppVersion);
  // The newer and not-newer lists below are chosen around 0.3.1, so this stops the test if
  // kAppVersion changes.
  ASSERT_EQ(current, (Version{0, 3, 1}));
  // "4294967295" is newer because major outranks minor and patch, while "4294967296.0.0" in the
  // next list overflows to major 0 and so is not newer.
  for (const char* newer : {"0.3.2", "0.4", "1", "+0.+4.0", "0.10.0", "4294967295"}) {
    EXPECT_GT(parse_version(newer), current) << newer;
  }
  for (const char* not_newer : {"0.3.1", "0.3.0", "v1.0.0", "0.3.1.9", "0.3.1-beta", "0.2.99",
                                "", "4294967296.0.0"}) {
    EXPECT_LE(parse_version(not_newer), current) << not_newer;
  }
  // Parts compare as numbers, not as text, major first.
  EXPECT_GT(parse_version("0.10.0"), parse_version("0.9.9"));
  EXPECT_GT(parse_version("1.0.0"), parse_version("0.99.99"));
}

TEST(ParseManifest, RequiresVersionAndUrlAndIgnoresOtherKeys) {
  // A null "notes" is read as absent, and keys outside version, url and notes are skipped whatever
  // their shape.
  auto m = parse_manifest(R"({"version": "0.4.0", "url": "https://h/x", "notes": null,
                               "extra": [1, {"a": 2}]})");
  ASSERT_TRUE(m.ok()) << m.error();
  EXPECT_EQ(m->version, "0.4.0");
  EXPECT_EQ(m->url, "https://h/x");
  EXPECT_FALSE(m->notes.has_value());

  auto with_notes = parse_manifest(R"({"url": "u", "version": "1", "notes": "fixes"})");
  ASSERT_TRUE(with_notes.ok()) << with_notes.error();
  EXPECT_EQ(with_notes->notes, "fixes");

  // An empty mentions string only demands failure, because find("") returns 0 and never npos.
  struct Bad {
    const char* body;
    const char* mentions;
  };
  // Refused bodies: a missing or non-string field, a key given twice, a top-level array (the error
  // names VersionManifest), an HTML error page, an empty body, and a body prefixed with a
  // byte-order mark.
  const Bad bad[] = {
      {R"({"version": "0.4.0"})", "url"},
      {R"({"url": "https://h/x"})", "version"},
      {R"({"version": 4, "url": "https://h/x"})", "version"},
      {R"({"version": "1", "url": "u", "notes": 3})", "notes"},
      {R"({"version": "1", "version": "2", "url": "u"})", "version"},
      {R"(["1", "u", null])", "VersionManifest"},
      {"<html><body>502 Bad Gateway</body></html>", ""},
      {"", ""},
      {"\xEF\xBB\xBF{\"version\": \"1\", \"url\": \"u\"}", ""},
  };
  for (const auto& b : bad) {
    auto r = parse_manifest(b.body);
    ASSERT_FALSE(r.ok()) << b.body;
    EXPECT_NE(r.error().find(b.mentions), std::string::npos) << r.error();
  }
}

}  // namespace
}  // namespace kw::updater
