#pragma once
// The application body: every start-up step in its fixed order, the window session and the
// shutdown. Runs once, on the main thread, inside the entry's panic guard.

#include <functional>
#include <optional>

#include "decision/fault.h"

class QQuickWindow;

namespace kw::ui {
class AppShell;
}

namespace kw::app {

// Nothing on success (the window closed, or the launch handed over to a running copy); the fault
// that stopped the run otherwise.
std::optional<decision::Fault> app_main();

// Called once the window has been shown, before the event loop runs. The program sets none;
// test programs and benchmarks use it to drive or time the window session.
using WindowSessionObserver = std::function<void(QQuickWindow& window, const ui::AppShell& shell)>;
void set_window_session_observer(WindowSessionObserver observer);

}  // namespace kw::app
