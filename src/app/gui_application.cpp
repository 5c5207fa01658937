#include "app/gui_application.h"

#include <memory>
#include <optional>
#include <string>

#include "platform/display.h"

namespace kw::app {
namespace {

// Qt keeps references to argc and argv for the life of the application.
struct Arguments {
  std::string program = "Keepwell";
  std::string option = "-platform";
  std::string platform;
  char* argv[4] = {nullptr, nullptr, nullptr, nullptr};
  int argc = 3;
};

Arguments& arguments() {
  static Arguments args;
  return args;
}

std::unique_ptr<QApplication>& owned() {
  static std::unique_ptr<QApplication> app;
  return app;
}

// The platform search runs once: its answer does not change within a run, and a display
// that does not answer can take a while to say so.
const Result<std::string>& usable_platform() {
  static const Result<std::string> found = platform::usable_window_platform();
  return found;
}

}  // namespace

Result<QApplication*> open_gui_application() {
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return existing;
  if (QCoreApplication::instance() != nullptr) return err("a non-window application is running");
  const Result<std::string>& found = usable_platform();
  if (!found.ok()) return err(found.error());
  Arguments& a = arguments();
  a.platform = *found;
  a.argv[0] = a.program.data();
  a.argv[1] = a.option.data();
  a.argv[2] = a.platform.data();
  owned() = std::make_unique<QApplication>(a.argc, a.argv);
  return owned().get();
}

QApplication* gui_application() {
  auto app = open_gui_application();
  return app.ok() ? *app : nullptr;
}

void release_gui_application() { owned().reset(); }

}  // namespace kw::app
