// Accept All over an inbox of N items, through the window's own callback (the real root window
// with the program's handlers, offscreen, software rendering, over an unlocked vault in a
// temporary folder): from the click's callback until its handler returns, every item stored and
// the window refreshed. Before each round the vault is emptied, the inbox holds exactly N fresh
// items and the window shows their cards (not timed).
// - BM_AcceptAll/N: the time per item (the round's time divided by N). The run of 2,000 items is
//   measured against that of 200: the ratio scripts/bench_ratios.py prints is the time per item
//   at 2,000 over the time per item at 200, which stays near 1 while Accept All is linear.
#include <benchmark/benchmark.h>

#include <QQuickWindow>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_qt_main.h"
#include "bench_vault.h"
#include "bench_window.h"
#include "ui/app_shell/refresh.h"
#include "vault/activity_log.h"
#include "vault/export_delete.h"
#include "vault/inbox.h"

namespace {

namespace fs = std::filesystem;

kw::bench::ProgramWindow& program() {
  return kw::bench::program_over_empty_vault("kwbench-acceptall", "inbox");
}

// An item of about 1 KiB, as a sibling application sends one.
std::string item_text(int i) {
  const std::string id = "item-" + std::to_string(100000 + i);
  std::string words;
  while (words.size() < 640) words += "steady progress on a careful piece of work, ";
  const kw::json item = {{"id", id},
                         {"source_app", "Tidemark"},
                         {"title", "Finished the long project review number " + std::to_string(i)},
                         {"kind", "achievement"},
                         {"content", {{"description", words}, {"score", i % 100}}},
                         {"tags", {"work", "review"}},
                         {"published_at", "2026-03-01T10:00:00+00:00"}};
  return item.dump();
}

// The vault holds no memory and an empty activity log, the inbox exactly `count` items, and the
// window shows their cards.
void prepare(int count) {
  kw::bench::ProgramWindow& p = program();
  (void)kw::vault::delete_all_memory_files();
  if (!kw::vault::clear_activity_log().ok()) std::abort();
  const fs::path dir = kw::vault::inbox_dir();
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
  // Written plainly: the items are the benchmark's input, not files of the program.
  for (int i = 0; i < count; ++i) {
    std::ofstream(dir / ("item-" + std::to_string(100000 + i) + ".json"), std::ios::binary)
        << item_text(i);
  }
  p.shell.set_inbox_selected_index(-1);
  kw::ui::refresh_shell(p.shell);
  kw::bench::settle_and_draw(p.window);
  if (p.shell.get("inbox_items").toList().size() != count) std::abort();
}

void BM_AcceptAll(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  kw::bench::ProgramWindow& p = program();
  if (count != 200) state.SetLabel("vs BM_AcceptAll/200");
  for (auto _ : state) {
    prepare(count);
    const auto start = std::chrono::steady_clock::now();
    QMetaObject::invokeMethod(p.shell.root(), "accept_all_inbox");
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds / count);
    if (!p.shell.get("inbox_items").toList().isEmpty()) {
      state.SkipWithError("Accept All left cards behind");
      break;
    }
    kw::bench::settle_and_draw(p.window);
  }
}

BENCHMARK(BM_AcceptAll)
    ->Arg(200)
    ->Arg(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  static char name[] = "bench_accept_all";
  return kw::bench::run_qt_benchmarks(argc, argv, name);
}
