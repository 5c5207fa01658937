/*
 * Tests the time helpers: RFC 3339 UTC text whose fraction keeps only as many three-digit groups
 * as the nanoseconds need, a micros form that always shows six, a local file stamp that follows
 * the TZ variable, and lower-case version-4 UUID text.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include "common/random.h"
#include "common/time.h"

namespace kw {
namespace {

// Counts from the Unix epoch, as at(0, 0) printing 1970-01-01 shows; at(t, 1) is one nanosecond
// past t.
TimePoint at(long long secs, long long nanos) {
  return TimePoint(std::chrono::seconds(secs) + std::chrono::nanoseconds(nanos));
}

TEST(Rfc3339, UsesTheFewestFractionDigitsThatHoldTheTime) {
  const long long t = 1714555800;  // 2024-05-01T09:30:00Z
  struct Case {
    long long nanos;
    const char* text;
  } cases[] = {
      {0, "2024-05-01T09:30:00+00:00"},
      {120'000'000, "2024-05-01T09:30:00.120+00:00"},
      {123'456'000, "2024-05-01T09:30:00.123456+00:00"},
      {123'456'789, "2024-05-01T09:30:00.123456789+00:00"},
      {1'000, "2024-05-01T09:30:00.000001+00:00"},
      {1, "2024-05-01T09:30:00.000000001+00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(rfc3339_utc(at(t, c.nanos)), c.text);
  EXPECT_EQ(rfc3339_utc_micros(at(t, 0)), "2024-05-01T09:30:00.000000+00:00");
  EXPECT_EQ(rfc3339_utc(at(0, 0)), "1970-01-01T00:00:00+00:00");
}

TEST(FileStamp, UsesLocalTime) {
  ::setenv("TZ", "Asia/Kolkata", 1);  // UTC+05:30, no daylight saving
  ::tzset();
  // 09:30 UTC plus 5:30 gives 15:00, and the stamp has no fraction, so the 5 nanoseconds never
  // show.
  EXPECT_EQ(local_file_stamp(at(1714555800, 5)), "20240501_150000");
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  EXPECT_EQ(local_file_stamp(at(1714555800, 5)), "20240501_093000");
  ::unsetenv("TZ");
  ::tzset();
}

TEST(Uuid, IsVersion4LowerCaseAndFresh) {
  auto a = uuid_v4();
  auto b = uuid_v4();
  ASSERT_TRUE(a.ok());
  ASSERT_TRUE(b.ok());
  EXPECT_NE(*a, *b);
  ASSERT_EQ(a->size(), 36u);
  // Index 14 is the version digit and index 19 the variant digit, which must be one of 8, 9, a or
  // b.
  EXPECT_EQ((*a)[14], '4');
  EXPECT_NE(std::string("89ab").find((*a)[19]), std::string::npos);
  for (std::size_t i : {8u, 13u, 18u, 23u}) EXPECT_EQ((*a)[i], '-');
  EXPECT_EQ(a->find_first_not_of("0123456789abcdef-"), std::string::npos);
}

}  // namespace
}  // namespace kw
