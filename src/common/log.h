#pragma once
// The program's logging facility: one line per event on standard output with UTC time, level,
// target, message and named fields. Only the program's own targets ("keepwell" and
// "keepwell::" followed by a module path) pass, at DEBUG and above; no environment variable or
// setting changes the filter. Lines are coloured unless NO_COLOR is set to a non-empty value.
// Line breaks and other control characters in a message or a field are escaped, so every event
// is exactly one line.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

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

// The text of one event line, without the final newline:
//   2024-05-01T09:30:00.000000+00:00  INFO keepwell::i18n: message code="KW_X" detail="a\nb"
// Field values are quoted; quotes, backslashes, line breaks and other control characters in the
// message and the values are escaped.
std::string format_line(const Record& record, std::string_view utc_time, bool colour);

// The colour rule: colour unless NO_COLOR is set to a non-empty value.
bool colour_from_env();

// Installs the facility for the whole process, once: the line output with the filter above, and
// the bridge that routes Qt's own messages (qDebug, qWarning, QML warnings, ...) into the same
// filter, where their targets, the Qt categories, are dropped. Fails when it was installed
// already ("a global default trace dispatcher has already been set").
Status install_global();

// Tests watch what passes the filter. Setting a sink returns the previous one; an empty sink
// restores plain output. The sink sees records after filtering; standard output still gets
// the line.
using Sink = std::function<void(const Record&)>;
Sink set_sink(Sink sink);

}  // namespace kw::log
