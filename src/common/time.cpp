/*
 * Turns nanosecond time points into calendar text. split floors the count into whole seconds and a
 * non-negative nanosecond part, then converts the seconds with POSIX gmtime_r or localtime_r.
 * base_text prints the date and time, and each public formatter appends its own fraction and
 * offset.
 */
#include "common/time.h"

#include <ctime>
#include <cstdio>

namespace kw {
namespace {

struct Split {
  std::tm tm{};
  long long nanos = 0;  // 0..999'999'999
};

Split split(TimePoint t, bool local) {
  auto ns = t.time_since_epoch().count();
  long long secs = ns / 1'000'000'000;
  long long rem = ns % 1'000'000'000;
  // Floors rather than truncates: -1 ns becomes second -1 with 999999999 ns, so a pre-epoch time
  // formats within the preceding second.
  if (rem < 0) {
    rem += 1'000'000'000;
    secs -= 1;
  }
  std::time_t tt = static_cast<std::time_t>(secs);
  Split s;
  if (local) {
    ::localtime_r(&tt, &s.tm);
  } else {
    ::gmtime_r(&tt, &s.tm);
  }
  s.nanos = rem;
  return s;
}

std::string base_text(const std::tm& tm) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

}  // namespace

Clock system_clock() {
  return [] { return now_utc(); };
}

TimePoint now_utc() {
  return std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
}

std::string rfc3339_utc(TimePoint t) {
  Split s = split(t, false);
  std::string out = base_text(s.tm);
  char frac[32] = "";
  // The empty branch gives whole seconds no fraction. For example, 120000000 ns gives ".120" and
  // 1500 ns gives ".000001500".
  if (s.nanos == 0) {
  } else if (s.nanos % 1'000'000 == 0) {
    std::snprintf(frac, sizeof frac, ".%03lld", s.nanos / 1'000'000);
  } else if (s.nanos % 1'000 == 0) {
    std::snprintf(frac, sizeof frac, ".%06lld", s.nanos / 1'000);
  } else {
    std::snprintf(frac, sizeof frac, ".%09lld", s.nanos);
  }
  return out + frac + "+00:00";
}

std::string rfc3339_utc_micros(TimePoint t) {
  Split s = split(t, false);
  char frac[32];
  // Truncates to microseconds, so 999 ns prints as ".000000".
  std::snprintf(frac, sizeof frac, ".%06lld", s.nanos / 1'000);
  return base_text(s.tm) + frac + "+00:00";
}

std::string local_file_stamp(TimePoint t) {
  Split s = split(t, true);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d_%H%M%S", &s.tm);
  return buf;
}

long long unix_millis(TimePoint t) {
  // duration_cast truncates toward zero, pre-epoch times included.
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

}  // namespace kw
