#include "app/gui_application.h"

#include <memory>
#include <string>

#include "platform/env.h"

namespace kw::app {
namespace {

bool set_non_empty(const char* name) {
  auto v = platform::get_env(name);
  return v && !v->empty();
}

// Qt keeps references to argc and argv for the life of the application.
int g_argc = 1;
char g_arg0[] = "Keepwell";
char* g_argv[] = {g_arg0, nullptr};

std::unique_ptr<QApplication>& owned() {
  static std::unique_ptr<QApplication> app;
  return app;
}

}  // namespace

bool display_available() {
  auto platform = platform::get_env("QT_QPA_PLATFORM");
  if (platform && !platform->empty()) {
    // "xcb:display=...", "wayland;xcb": the first name decides.
    std::string name = platform->substr(0, platform->find_first_of(":;"));
    if (name == "xcb") return set_non_empty("DISPLAY");
    if (name.starts_with("wayland")) return set_non_empty("WAYLAND_DISPLAY");
    return true;
  }
  return set_non_empty("DISPLAY") || set_non_empty("WAYLAND_DISPLAY");
}

QApplication* gui_application() {
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return existing;
  if (QCoreApplication::instance() != nullptr) return nullptr;  // a non-GUI application runs
  if (!display_available()) return nullptr;
  owned() = std::make_unique<QApplication>(g_argc, g_argv);
  return owned().get();
}

void release_gui_application() { owned().reset(); }

}  // namespace kw::app
