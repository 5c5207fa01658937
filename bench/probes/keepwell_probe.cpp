// The whole program, started as a person starts it, with a watcher on its window that reports
// on standard output:
//   keepwell_probe first-frame        "frame <monotonic ns>" when the first frame has been drawn,
//                                     then closes the window;
//   keepwell_probe open-memories P    after the first frame unlocks the vault with passphrase P,
//                                     opens the memories page as its navigation pill does, and
//                                     once that page is drawn prints "peak_rss_kib <VmHWM>".
// Used by bench_startup; never run by the program or the tests.
#include <time.h>

#include <QMetaObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/app_body.h"
#include "app/entry.h"
#include "ui/app_shell/app_shell.h"

namespace {

long long monotonic_ns() {
  struct timespec t {};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

long long peak_rss_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6));
  }
  return -1;
}

// Runs `step` after the next frame the window draws.
void after_next_frame(QQuickWindow& window, std::function<void()> step) {
  auto connection = std::make_shared<QMetaObject::Connection>();
  *connection = QObject::connect(&window, &QQuickWindow::frameSwapped, &window,
                                 [connection, step = std::move(step), &window] {
                                   QObject::disconnect(*connection);
                                   QTimer::singleShot(0, &window, step);
                                 });
  window.requestUpdate();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "first-frame";
  const std::string passphrase = argc > 2 ? argv[2] : "";
  kw::app::set_window_session_observer([mode, passphrase](QQuickWindow& window,
                                                          const kw::ui::AppShell& shell) {
    after_next_frame(window, [mode, passphrase, &window, shell] {
      if (mode == "first-frame") {
        std::printf("frame %lld\n", monotonic_ns());
        std::fflush(stdout);
        window.close();
        return;
      }
      QMetaObject::invokeMethod(shell.root(), "submit_passphrase",
                                Q_ARG(QString, QString::fromStdString(passphrase)));
      after_next_frame(window, [&window, shell] {
        auto* main_column = shell.root()->findChild<QQuickItem*>("main_column");
        if (main_column == nullptr || !shell.get_vault_unlocked()) {
          std::printf("error the vault did not open\n");
          std::fflush(stdout);
          window.close();
          return;
        }
        QMetaObject::invokeMethod(main_column, "go_to", Q_ARG(QVariant, QStringLiteral("memories")));
        after_next_frame(window, [&window] {
          std::printf("peak_rss_kib %lld\n", peak_rss_kib());
          std::fflush(stdout);
          window.close();
        });
      });
    });
  });
  return kw::app::run_entry(kw::app::app_main);
}
