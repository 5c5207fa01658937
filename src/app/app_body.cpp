#include "app/app_body.h"

#include "app/gui_application.h"
#include "decision/fault.h"
#include "ui/qml_engine.h"

namespace kw::app {

// The first form of the body: opens the window and runs its event loop. The full start-up order
// replaces it.
std::optional<decision::Fault> run_application_body() {
  QApplication* app = gui_application();
  if (app == nullptr) {
    return decision::make_fault("KW_NATIVE_SHELL_FAILED",
                                "The window platform failed to start: no display available");
  }
  auto engine = ui::make_engine();
  engine->load(ui::qml_url("AppShell"));
  if (engine->rootObjects().isEmpty()) {
    return decision::make_fault("KW_NATIVE_SHELL_FAILED",
                                "The window platform failed to start: the root window could not "
                                "be created");
  }
  int rc = QApplication::exec();
  if (rc != 0) {
    return decision::make_fault("KW_NATIVE_SHELL_FAILED",
                                "The window platform failed to start: the event loop ended with "
                                "code " + std::to_string(rc));
  }
  return std::nullopt;
}

}  // namespace kw::app
