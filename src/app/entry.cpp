#include "app/entry.h"

#include "app/gui_application.h"
#include "common/log.h"
#include "decision/panic.h"

namespace kw::app {

int run_entry(const AppBody& body, const EntryOptions& options) {
  // 1. Logging. A second facility cannot be installed: that is a panic with the default report
  // (the program's hook is not installed yet), and the process ends.
  if (Status s = log::install_global(); !s.ok()) {
    auto caught = decision::catch_panic(
        [&] { decision::panic("Unable to install global subscriber: " + s.error()); });
    (void)caught;
    decision::exit_now(101);
  }

  // 2. The panic hook.
  decision::install_panic_hook();

  // 3. The async run time.
  auto runtime = AsyncRuntime::build(options.runtime);
  if (!runtime) {
    decision::handle_fatal_fault(decision::make_fault(
        "KW_ASYNC_RUNTIME_BUILD_FAILED",
        "Async runtime initialisation failed: " + runtime.error()));
  }

  // 4. The body, on this thread, inside the panic guard.
  std::optional<decision::Fault> fault;
  AsyncRuntime::set_current(runtime->get());
  auto caught = decision::catch_panic([&] { fault = body(); });

  // 5. The run time goes before the outcome is handled: no worker runs during the dialog or a
  // relaunch.
  AsyncRuntime::set_current(nullptr);
  (*runtime)->shutdown();
  runtime->reset();

  if (caught) decision::handle_fatal_fault(decision::panic_recovery_fault(*caught));
  if (fault) decision::handle_fatal_fault(std::move(*fault));
  release_gui_application();
  return 0;
}

}  // namespace kw::app
