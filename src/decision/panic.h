#pragma once
// Panics: unrecoverable errors of the program. A panic is raised with its payload and the source
// location where it was raised; the process panic hook sees it at that point (on whatever thread
// raises it), then it unwinds as a C++ exception to the nearest guard. Around the application
// body the guard turns it into the recovery fault KW_PANIC_RECOVERY. No exception may cross the
// Qt event loop: window callbacks are wrapped with guard_callback.

#include <any>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "decision/fault.h"

namespace kw::decision {

// Where a panic was raised. (SourceLocation needs a compiler builtin that not every
// supported compiler has; __builtin_FILE and __builtin_LINE serve the same purpose.)
struct SourceLocation {
  static constexpr SourceLocation current(const char* file = __builtin_FILE(),
                                          unsigned line = __builtin_LINE()) noexcept {
    return SourceLocation{file, line};
  }
  constexpr const char* file_name() const noexcept { return file_; }
  constexpr unsigned line() const noexcept { return line_; }

  const char* file_ = "";
  unsigned line_ = 0;
};

struct PanicLocation {
  std::string file;  // relative to the source tree when it lies inside it
  unsigned line = 0;
};

// What the hook receives.
struct PanicInfo {
  const std::any* payload = nullptr;
  std::optional<PanicLocation> location;
};

// The thrown object. Deliberately not a std::exception, so that code catching std::exception
// does not swallow a panic on its way to the guard.
class Panic {
 public:
  Panic(std::any payload, std::optional<PanicLocation> location)
      : payload_(std::move(payload)), location_(std::move(location)) {}
  const std::any& payload() const { return payload_; }
  const std::optional<PanicLocation>& location() const { return location_; }
  // The payload's text when it is a text (std::string, const char* or std::string_view).
  std::optional<std::string> text() const;

 private:
  std::any payload_;
  std::optional<PanicLocation> location_;
};

// The text of a payload, when the payload is a text.
std::optional<std::string> payload_text(const std::any& payload);

PanicLocation to_panic_location(const SourceLocation& loc);

// Raises a panic whose payload is the message.
[[noreturn]] void panic(std::string message,
                        SourceLocation loc = SourceLocation::current());

// Raises a panic with a payload of any type (a payload that is not a text has no text).
[[noreturn]] void panic_any(std::any payload,
                            SourceLocation loc = SourceLocation::current());

// The process panic hook. Before install_panic_hook the default hook writes the panic to
// standard error; install_panic_hook replaces it with panic_hook, which writes one log event
// and nothing to standard error.
using PanicHook = std::function<void(const PanicInfo&)>;
void install_panic_hook();
// Replaces the hook (tests); returns the previous one.
PanicHook set_panic_hook(PanicHook hook);
// Runs the installed hook. Used by panic() and by the guards for foreign exceptions.
void run_panic_hook(const PanicInfo& info);

// The program's hook: ERROR, target keepwell::decision, "Keepwell panic trapped", fields
// code = "KW_PANIC_HOOK", location = "<file>:<line>" (or "unknown location") and payload = the
// payload's text (or "non-string panic payload").
void panic_hook(const PanicInfo& info);

// What a guard caught.
struct CaughtPanic {
  std::any payload;
  std::optional<PanicLocation> location;
  std::optional<std::string> text() const { return payload_text(payload); }
};

// Runs `body` and returns what escaped it as a panic, or nothing when it returned. A C++
// exception that is not a panic (std::bad_alloc, a library's exception) is a panic raised where
// it was caught: the hook sees it there with an unknown location and the exception's message as
// its payload.
std::optional<CaughtPanic> catch_panic(const std::function<void()>& body);

// The recovery fault of a panic that escaped the application body: KW_PANIC_RECOVERY with the
// detail "A panic contaminated the current process: <payload text or "Unknown panic payload">
// \n\nKeepwell recommends restart to restore a clean in-memory state.".
Fault panic_recovery_fault(const CaughtPanic& caught);

// Wraps a callback handler so that no exception leaves it into the Qt event loop: a panic (or
// any exception) inside it ends the run through the recovery fault and the fatal-fault path,
// as a panic out of the application body does.
template <class F>
auto guard_callback(F handler) {
  return [handler = std::move(handler)](auto&&... args) mutable {
    auto caught = catch_panic([&] { handler(std::forward<decltype(args)>(args)...); });
    if (caught) handle_fatal_fault(panic_recovery_fault(*caught));
  };
}

}  // namespace kw::decision
