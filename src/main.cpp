#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QQmlApplicationEngine>

#include "ui/qml_engine.h"

namespace {

bool display_available() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform != nullptr && *platform != '\0') return true;
  for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* v = std::getenv(var);
    if (v != nullptr && *v != '\0') return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (!display_available()) {
    std::fprintf(stderr, "Keepwell needs a display (set DISPLAY or run under xvfb-run).\n");
    return 1;
  }
  QApplication app(argc, argv);
  auto engine = kw::ui::make_engine();
  engine->load(kw::ui::qml_url("AppShell"));
  if (engine->rootObjects().isEmpty()) return 1;
  return app.exec();
}
