#pragma once
// The application body: every start-up step in its fixed order, the window session and the
// shutdown. Runs once, on the main thread, inside the entry's panic guard.

#include <optional>

#include "decision/fault.h"

namespace kw::app {

// Nothing on success (the window closed, or the launch handed over to a running copy); the fault
// that stopped the run otherwise.
std::optional<decision::Fault> run_application_body();

}  // namespace kw::app
