#pragma once
// The process entry: installs the logging facility and the panic hook, builds the async run
// time, runs the application body on the main thread inside a panic guard, shuts the run time
// down and then handles the body's outcome.

#include <functional>
#include <optional>

#include "app/async_runtime.h"
#include "decision/fault.h"

namespace kw::app {

using AppBody = std::function<std::optional<decision::Fault>()>;

struct EntryOptions {
  RuntimeOptions runtime;
};

// Returns 0 when the body succeeded. Every other end (a fault, a panic, a run time that cannot
// be built) goes through handle_fatal_fault, which ends the process itself; a logging facility
// that cannot be installed ends the process at once with the default panic report.
int run_entry(const AppBody& body, const EntryOptions& options = {});

}  // namespace kw::app
