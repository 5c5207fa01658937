#pragma once
// The program's logging facility: one line per event on standard output with UTC time, level,
// target, message and named fields. Only the program's own targets ("keepwell" and
// "keepwell::...") pass, at DEBUG and above; no environment variable changes the filter.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kw::log {

enum class Level { Trace = 0, Debug = 1, Info = 2, Warn = 3, Error = 4 };

struct Field {
  std::string name;
  std::string value;
};
using Fields = std::vector<Field>;

struct Record {
  Level level;
  std::string target;
  std::string message;
  Fields fields;
};

// True when an event of this target and level passes the filter.
bool enabled(std::string_view target, Level level);

void emit(Level level, std::string_view target, std::string_view message, const Fields& fields = {});

inline void trace(std::string_view t, std::string_view m, const Fields& f = {}) { emit(Level::Trace, t, m, f); }
inline void debug(std::string_view t, std::string_view m, const Fields& f = {}) { emit(Level::Debug, t, m, f); }
inline void info(std::string_view t, std::string_view m, const Fields& f = {}) { emit(Level::Info, t, m, f); }
inline void warn(std::string_view t, std::string_view m, const Fields& f = {}) { emit(Level::Warn, t, m, f); }
inline void error(std::string_view t, std::string_view m, const Fields& f = {}) { emit(Level::Error, t, m, f); }

// The text of one event line, without colour and without the final newline.
std::string format_line(const Record& record, std::string_view utc_time, bool colour);

// Tests watch what passes the filter. Setting a sink returns the previous one; an empty sink
// restores plain output. The sink sees records after filtering; standard output still gets
// the line.
using Sink = std::function<void(const Record&)>;
Sink set_sink(Sink sink);

}  // namespace kw::log
