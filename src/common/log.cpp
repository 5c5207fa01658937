#include "common/log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "common/time.h"

namespace kw::log {
namespace {

std::mutex& log_mutex() {
  static std::mutex m;
  return m;
}

Sink& sink_slot() {
  static Sink s;
  return s;
}

const char* level_name(Level l) {
  switch (l) {
    case Level::Trace: return "TRACE";
    case Level::Debug: return "DEBUG";
    case Level::Info: return " INFO";
    case Level::Warn: return " WARN";
    case Level::Error: return "ERROR";
  }
  return "?";
}

const char* level_colour(Level l) {
  switch (l) {
    case Level::Trace: return "\x1b[35m";
    case Level::Debug: return "\x1b[34m";
    case Level::Info: return "\x1b[32m";
    case Level::Warn: return "\x1b[33m";
    case Level::Error: return "\x1b[31m";
  }
  return "";
}

std::string escape_value(std::string_view v) {
  std::string out;
  out.reserve(v.size());
  for (char c : v) {
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

bool colour_wanted() {
  const char* v = std::getenv("NO_COLOR");
  return v == nullptr || *v == '\0';
}

}  // namespace

bool enabled(std::string_view target, Level level) {
  if (level < Level::Debug) return false;
  return target == "keepwell" || target.starts_with("keepwell::");
}

std::string format_line(const Record& r, std::string_view utc_time, bool colour) {
  std::string line;
  line += utc_time;
  line += ' ';
  if (colour) line += level_colour(r.level);
  line += level_name(r.level);
  if (colour) line += "\x1b[0m";
  line += ' ';
  if (colour) line += "\x1b[2m";
  line += r.target;
  line += ':';
  if (colour) line += "\x1b[0m";
  line += ' ';
  line += escape_value(r.message);
  for (const auto& f : r.fields) {
    line += ' ';
    line += f.name;
    line += '=';
    line += escape_value(f.value);
  }
  return line;
}

void emit(Level level, std::string_view target, std::string_view message, const Fields& fields) {
  if (!enabled(target, level)) return;
  Record r{level, std::string(target), std::string(message), fields};
  std::string line = format_line(r, rfc3339_utc_micros(now_utc()), colour_wanted());
  std::lock_guard<std::mutex> lock(log_mutex());
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  if (sink_slot()) sink_slot()(r);
}

Sink set_sink(Sink sink) {
  std::lock_guard<std::mutex> lock(log_mutex());
  Sink old = std::move(sink_slot());
  sink_slot() = std::move(sink);
  return old;
}

}  // namespace kw::log
