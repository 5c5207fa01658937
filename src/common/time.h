#pragma once
// Time helpers: RFC 3339 text in UTC and local-time file stamps, from an injectable clock.

#include <chrono>
#include <functional>
#include <string>

namespace kw {

using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::nanoseconds>;

// A source of "now". Tests hand in a fixed or stepping clock.
using Clock = std::function<TimePoint()>;
Clock system_clock();
TimePoint now_utc();

// "2024-05-01T09:30:00+00:00", with a fraction of 3, 6 or 9 digits, the fewest that hold the
// time exactly, and none when it is whole seconds.
std::string rfc3339_utc(TimePoint t);
// Always with six fraction digits ("2024-05-01T09:30:00.000000+00:00").
std::string rfc3339_utc_micros(TimePoint t);

// Local time as "%Y%m%d_%H%M%S", for file names.
std::string local_file_stamp(TimePoint t);

// Milliseconds since the Unix epoch.
long long unix_millis(TimePoint t);

}  // namespace kw
