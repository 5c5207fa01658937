/*
 * Formats each event as one escaped line, writes it to standard output under a process-wide mutex,
 * then passes the same record to an optional test sink. emit filters first with enabled, so events
 * of other targets or at TRACE cost no formatting. Qt's messages enter through qt_message_bridge,
 * which maps Qt's message types to levels and runs them through the same filter. The mutex guards
 * both the write and the sink slot, so set_sink cannot swap the sink while a record is being
 * delivered.
 */
#include "common/log.h"

#include <QtGlobal>
#include <QString>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "common/time.h"

namespace kw::log {
namespace {

// Function-local statics are built on first use, so an event logged during static initialisation
// never meets an unconstructed mutex or sink.
std::mutex& log_mutex() {
  static std::mutex m;
  return m;
}

Sink& sink_slot() {
  static Sink s;
  return s;
}

std::atomic<bool> g_installed{false};

const char* level_name(Level l) {
  switch (l) {
    case Level::Trace: return "TRACE";
    case Level::Debug: return "DEBUG";
    // Padded to five characters so the level column lines up with TRACE, DEBUG and ERROR.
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

// Escapes what would break the one-line form or talk to the terminal: line breaks, tabs, other
// control characters, and (inside quotes) the quote and the backslash.
void append_escaped(std::string& out, std::string_view v, bool quoted) {
  static const char* hex = "0123456789abcdef";
  for (char ch : v) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      // Outside quotes a backslash or quote passes as itself; inside quotes both are escaped so a
      // value cannot end its quotes early.
      case '\\': out += quoted ? "\\\\" : "\\"; break;
      case '"': out += quoted ? "\\\"" : "\""; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          out += "\\u{";
          if (c >= 0x10) out += hex[c >> 4];
          out += hex[c & 0xf];
          out += '}';
        } else {
          out += ch;
        }
    }
  }
}

// Qt's messages: the category is the target; none of them is a program target, so the filter
// drops them all.
void qt_message_bridge(QtMsgType type, const QMessageLogContext& context, const QString& msg) {
  Level level = Level::Debug;
  switch (type) {
    case QtDebugMsg: level = Level::Debug; break;
    case QtInfoMsg: level = Level::Info; break;
    case QtWarningMsg: level = Level::Warn; break;
    case QtCriticalMsg:
    case QtFatalMsg: level = Level::Error; break;
  }
  // A message without a category is filed under "default", which the filter drops like any other
  // Qt category.
  const char* category = context.category != nullptr ? context.category : "default";
  if (!enabled(category, level)) return;
  emit(level, category, msg.toStdString());
}

}  // namespace

bool enabled(std::string_view target, Level level) {
  // Trace is the only level below Debug, so trace events are always dropped.
  if (level < Level::Debug) return false;
  // The size check demands at least one character after the 10-character "keepwell::" prefix:
  // "keepwell::" alone fails, "keepwell::db" passes.
  return target == "keepwell" || (target.starts_with("keepwell::") && target.size() > 10);
}

std::string format_line(const Record& r, std::string_view utc_time, bool colour) {
  std::string line;
  // Only an estimate: escapes or long fields make the string grow past it.
  line.reserve(64 + r.target.size() + r.message.size());
  if (colour) line += "\x1b[2m";
  line += utc_time;
  if (colour) line += "\x1b[0m";
  line += ' ';
  if (colour) line += level_colour(r.level);
  line += level_name(r.level);
  if (colour) line += "\x1b[0m";
  line += ' ';
  if (colour) line += "\x1b[2m";
  append_escaped(line, r.target, false);
  line += ':';
  if (colour) line += "\x1b[0m";
  line += ' ';
  append_escaped(line, r.message, false);
  for (const auto& f : r.fields) {
    line += ' ';
    if (colour) line += "\x1b[3m";
    append_escaped(line, f.name, false);
    if (colour) line += "\x1b[0m";
    line += "=\"";
    append_escaped(line, f.value, true);
    line += '"';
  }
  return line;
}

bool colour_from_env() {
  const char* v = std::getenv("NO_COLOR");
  return v == nullptr || *v == '\0';
}

void emit(Level level, std::string_view target, std::string_view message, const Fields& fields) {
  if (!enabled(target, level)) return;
  Record r{level, std::string(target), std::string(message), fields};
  // NO_COLOR is read again for every event, so changing it takes effect at once.
  std::string line = format_line(r, rfc3339_utc_micros(now_utc()), colour_from_env());
  line += '\n';
  // The sink runs while the mutex is held, so a sink must not log through emit, which would lock
  // the same non-recursive mutex again.
  std::lock_guard<std::mutex> lock(log_mutex());
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
  if (sink_slot()) sink_slot()(r);
}

Status install_global() {
  bool expected = false;
  // Only the first caller flips the flag from false to true; every later caller finds it true and
  // gets the error, and Qt's handler is installed once.
  if (!g_installed.compare_exchange_strong(expected, true)) {
    return err("a global default trace dispatcher has already been set");
  }
  qInstallMessageHandler(&qt_message_bridge);
  return {};
}

Sink set_sink(Sink sink) {
  std::lock_guard<std::mutex> lock(log_mutex());
  // The old sink is moved out under the lock so the caller gets it back intact.
  Sink old = std::move(sink_slot());
  sink_slot() = std::move(sink);
  return old;
}

}  // namespace kw::log
