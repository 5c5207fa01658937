#pragma once
// The main of benchmarks that need a running Qt application: offscreen, software rendering.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>

namespace kw::bench {

inline int run_qt_benchmarks(int argc, char** argv, char* program_name) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("QT_QUICK_BACKEND", "software", 1);
  static int qt_argc = 1;
  static char* qt_argv[] = {program_name, nullptr};
  QApplication app(qt_argc, qt_argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace kw::bench
