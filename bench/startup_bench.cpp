// Start-up to the first frame shown: the application body from its first step (locale, banner,
// matrices, executable, single-instance check, update check against a closed local port, data
// and diagnostics files, inbox) through the window's creation, first texts and panel, until the
// window has swapped its first frame; beside a bare Qt Quick window of the same size, loaded by
// a QML engine and shown until its first frame. Both run in this process on the offscreen platform, so process start-up and
// library loading are outside both figures. Run from the repository root (the body reads
// "data/normalization").
#include <benchmark/benchmark.h>

#include "bench_qt_main.h"
#include <stdlib.h>
#include <sys/stat.h>

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "app/app_body.h"
#include "common/files.h"
#include "ui/app_shell/app_shell.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void prepare_folders() {
  static bool done = false;
  if (done) return;
  done = true;
  char templ[] = "/tmp/kwbench-startupXXXXXX";
  if (::mkdtemp(templ) == nullptr) std::abort();
  const fs::path root(templ);
  ::setenv("USERPROFILE", templ, 1);
  ::setenv("HOME", templ, 1);
  ::setenv("LOCALAPPDATA", (root / "local").c_str(), 1);
  fs::create_directories(root / "runtime");
  ::chmod((root / "runtime").c_str(), 0700);
  ::setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
  if (!kw::create_dirs_private(root / ".keepwell").ok()) std::abort();
  if (!kw::write_file_atomic(root / ".keepwell" / "updater.json",
                             R"({"base_url": "https://127.0.0.1:9"})")
           .ok()) {
    std::abort();
  }
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(fs::path(std::getenv("USERPROFILE")), ec);
  });
}

void BM_StartupToFirstFrame(benchmark::State& state) {
  if (!fs::exists("data/normalization")) {
    state.SkipWithError("run from the repository root");
    return;
  }
  prepare_folders();
  std::optional<Clock::time_point> first_frame;
  kw::app::set_window_session_observer([&](QQuickWindow& window, const kw::ui::AppShell&) {
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&first_frame, &window] {
      if (first_frame) return;
      first_frame = Clock::now();
      QTimer::singleShot(0, &window, [&window] { window.close(); });
    });
  });
  for (auto _ : state) {
    first_frame.reset();
    const auto start = Clock::now();
    auto fault = kw::app::app_main();
    if (fault || !first_frame) {
      state.SkipWithError(fault ? fault->detail.c_str() : "no frame was shown");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(*first_frame - start).count());
  }
  kw::app::set_window_session_observer({});
}

// A bare Qt Quick window of the same size, made the same way: a QML engine loads a Window
// component with nothing in it.
void BM_Floor_StartupToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    std::optional<Clock::time_point> first_frame;
    const auto start = Clock::now();
    QQmlApplicationEngine engine;
    engine.loadData(
        "import QtQuick\nWindow { width: 1240; height: 820; color: \"#0C0E14\"; visible: true }");
    auto* window = engine.rootObjects().isEmpty()
                       ? nullptr
                       : qobject_cast<QQuickWindow*>(engine.rootObjects().front());
    if (window == nullptr) {
      state.SkipWithError("the bare window could not be made");
      break;
    }
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&first_frame, window] {
      if (first_frame) return;
      first_frame = Clock::now();
      QTimer::singleShot(0, window, [window] { window->close(); });
    });
    QApplication::exec();
    if (!first_frame) {
      state.SkipWithError("no frame was shown");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(*first_frame - start).count());
  }
}

BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_StartupToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  static char name[] = "bench_startup";
  return kw::bench::run_qt_benchmarks(argc, argv, name);
}
