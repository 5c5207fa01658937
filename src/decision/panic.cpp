/*
 * Raises and catches panics. Raising records a location relative to the source root, runs the
 * current hook, then throws a Panic. catch_panic turns anything escaping a body into a
 * CaughtPanic, running the hook itself for exceptions that are not Panics. The hook lives in a
 * mutex-guarded, function-local slot that starts as default_hook and is swapped by set_panic_hook
 * or install_panic_hook.
 */
#include "decision/panic.h"

#include <cstdio>
#include <exception>
#include <mutex>
#include <string_view>

#include "common/log.h"

namespace kw::decision {
namespace {

constexpr std::string_view kTarget = "keepwell::decision";

// The folder the sources were compiled from: this file's path less "src/decision/panic.cpp".
std::string_view source_root() {
  // Computed once on first use. When __FILE__ does not end with the expected relative path, the
  // root is empty and locations keep their full paths.
  static const std::string_view root = [] {
    std::string_view self = __FILE__;
    constexpr std::string_view tail = "src/decision/panic.cpp";
    if (self.ends_with(tail)) return self.substr(0, self.size() - tail.size());
    return std::string_view{};
  }();
  return root;
}

std::string location_text(const std::optional<PanicLocation>& loc) {
  if (!loc) return "unknown location";
  return loc->file + ":" + std::to_string(loc->line);
}

// The report of a panic before the program's hook is installed: standard error.
void default_hook(const PanicInfo& info) {
  auto text = info.payload ? payload_text(*info.payload) : std::nullopt;
  std::string line = "thread panicked at " + location_text(info.location) + ":\n" +
                     (text ? *text : std::string("Box<dyn Any>")) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

std::mutex& hook_mutex() {
  // Function-local statics are built on first call, so a panic raised during static initialization
  // still finds a mutex and a hook.
  static std::mutex m;
  return m;
}

PanicHook& hook_slot() {
  static PanicHook hook = default_hook;
  return hook;
}

}  // namespace

std::optional<std::string> payload_text(const std::any& payload) {
  if (const auto* s = std::any_cast<std::string>(&payload)) return *s;
  if (const auto* c = std::any_cast<const char*>(&payload)) {
    // A null const char* payload has no text instead of being read.
    return *c != nullptr ? std::optional<std::string>(*c) : std::nullopt;
  }
  if (const auto* v = std::any_cast<std::string_view>(&payload)) return std::string(*v);
  return std::nullopt;
}

std::optional<std::string> Panic::text() const { return payload_text(payload_); }

PanicLocation to_panic_location(const SourceLocation& loc) {
  std::string_view file = loc.file_name();
  std::string_view root = source_root();
  // For example, with root "/build/" the file "/build/src/x.cpp" becomes "src/x.cpp"; files
  // outside the root keep their whole path.
  if (!root.empty() && file.starts_with(root)) file.remove_prefix(root.size());
  return PanicLocation{std::string(file), loc.line()};
}

void run_panic_hook(const PanicInfo& info) {
  // The hook is copied under the lock and called after releasing it, so a hook that panics or
  // calls set_panic_hook does not deadlock on this mutex.
  PanicHook hook;
  {
    std::lock_guard<std::mutex> lock(hook_mutex());
    hook = hook_slot();
  }
  if (hook) hook(info);
}

void panic_any(std::any payload, SourceLocation loc) {
  PanicLocation where = to_panic_location(loc);
  PanicInfo info{&payload, where};
  // The hook runs while payload is still in place; only afterwards is payload moved into the
  // thrown Panic, so the pointer in info stays valid.
  run_panic_hook(info);
  throw Panic(std::move(payload), std::move(where));
}

void panic(std::string message, SourceLocation loc) {
  panic_any(std::any(std::move(message)), loc);
}

void panic_hook(const PanicInfo& info) {
  auto text = info.payload ? payload_text(*info.payload) : std::nullopt;
  kw::log::error(kTarget, "Keepwell panic trapped",
                 {{"code", "KW_PANIC_HOOK"},
                  {"location", location_text(info.location)},
                  {"payload", text ? *text : std::string("non-string panic payload")}});
}

void install_panic_hook() { set_panic_hook(panic_hook); }

PanicHook set_panic_hook(PanicHook hook) {
  std::lock_guard<std::mutex> lock(hook_mutex());
  PanicHook old = std::move(hook_slot());
  // An empty hook restores the default rather than leaving no hook; the previous hook is returned
  // either way.
  hook_slot() = hook ? std::move(hook) : PanicHook(default_hook);
  return old;
}

std::optional<CaughtPanic> catch_panic(const std::function<void()>& body) {
  try {
    body();
    return std::nullopt;
  } catch (Panic& p) {
    // The hook saw it where it was raised.
    return CaughtPanic{p.payload(), p.location()};
  } catch (const std::exception& e) {
    std::any payload(std::string(e.what()));
    run_panic_hook(PanicInfo{&payload, std::nullopt});
    return CaughtPanic{std::move(payload), std::nullopt};
  } catch (...) {
    // An unknown exception gives an empty payload, which has no text, so panic_hook logs
    // "non-string panic payload".
    std::any payload;
    run_panic_hook(PanicInfo{&payload, std::nullopt});
    return CaughtPanic{std::move(payload), std::nullopt};
  }
}

Fault panic_recovery_fault(const CaughtPanic& caught) {
  auto text = caught.text();
  std::string detail = "A panic contaminated the current process: " +
                       (text ? *text : std::string("Unknown panic payload")) +
                       "\n\nKeepwell recommends restart to restore a clean in-memory state.";
  return make_fault("KW_PANIC_RECOVERY", std::move(detail));
}

}  // namespace kw::decision
