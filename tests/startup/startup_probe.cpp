// A small program for the start-up tests that need real processes.
//
//   startup_probe single-instance [--minimised | --no-window]
//       Runs the single-instance check like the program does. A duplicate logs its line and
//       ends with 0. A first copy marks its start with the file "started" in its working
//       folder, shows a window (or, with --no-window, none), serves its raise socket and
//       prints "serving"; each raise prints "raised minimised=<0|1>".
//   startup_probe diagnostics <locale>
//       Starts the diagnostics session, prints "started <run id>" and waits to be killed.
//   startup_probe diagnostics-loop
//       Starts diagnostics sessions one after the other until killed; prints "looping" once
//       the first has been written.

#include <unistd.h>

#include <QGuiApplication>
#include <QWindow>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/files.h"
#include "platform/single_instance.h"
#include "startup/diagnostics.h"
#include "startup/single_instance.h"

namespace {

int single_instance(int argc, char** argv) {
  const bool minimised = argc > 2 && std::strcmp(argv[2], "--minimised") == 0;
  const bool no_window = argc > 2 && std::strcmp(argv[2], "--no-window") == 0;

  auto exe = kw::startup::current_executable();
  if (!exe.ok()) {
    std::printf("%s\n", exe.error().c_str());
    return 3;
  }
  if (kw::startup::hand_over_to_running_copy(*exe)) return 0;

  if (!kw::write_file_atomic("started", "").ok()) return 4;
  QGuiApplication app(argc, argv);
  if (no_window) {
    std::printf("waiting\n");
    std::fflush(stdout);
    return app.exec();
  }
  QWindow window;
  window.resize(320, 200);
  auto* server = kw::startup::serve_window_raise(&window);
  QObject::connect(server, &kw::platform::WindowRaiseServer::raised, [&window] {
    std::printf("raised minimised=%d\n", (window.windowStates() & Qt::WindowMinimized) ? 1 : 0);
    std::fflush(stdout);
  });
  window.show();
  if (minimised) window.setWindowStates(Qt::WindowMinimized);
  std::printf("serving\n");
  std::fflush(stdout);
  return app.exec();
}

int diagnostics(const char* locale) {
  auto started = kw::startup::start_diagnostics(locale);
  if (!started.ok()) {
    std::printf("failed %s\n", started.error().c_str());
    return 5;
  }
  std::printf("started %s\n", started->run_id.c_str());
  std::fflush(stdout);
  for (;;) ::pause();
}

int diagnostics_loop() {
  for (bool first = true;; first = false) {
    auto started = kw::startup::start_diagnostics("en");
    if (!started.ok()) {
      std::printf("failed %s\n", started.error().c_str());
      return 5;
    }
    if (first) {
      std::printf("looping\n");
      std::fflush(stdout);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "single-instance") == 0) return single_instance(argc, argv);
  if (argc > 2 && std::strcmp(argv[1], "diagnostics") == 0) return diagnostics(argv[2]);
  if (argc > 1 && std::strcmp(argv[1], "diagnostics-loop") == 0) return diagnostics_loop();
  std::fprintf(stderr, "usage: startup_probe single-instance|diagnostics <locale>|diagnostics-loop\n");
  return 2;
}
