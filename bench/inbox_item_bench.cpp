// Opening one inbox item in the detail panel of the real window (offscreen, software rendering):
// a click on the item's card, until the window has drawn the frame with the panel, the select
// handler's scan of the folder and the panel's layout included. The item's content is one
// unbroken line of N MiB (0: a short sentence), as a sibling application may send it.
#include <benchmark/benchmark.h>

#include <QQuickItem>
#include <QQuickWindow>
#include <chrono>
#include <filesystem>
#include <string>

#include "bench_qt_main.h"
#include "bench_vault.h"
#include "bench_window.h"
#include "common/files.h"
#include "ui/app_shell/refresh.h"
#include "vault/inbox.h"

namespace {

namespace fs = std::filesystem;

// Drawing a frame with the whole 7 MiB laid out could take far longer than the usual wait.
void draw(QQuickWindow* window) { kw::bench::settle_and_draw(window, 60000); }

using kw::bench::click;
using kw::bench::find_item;

// The inbox holds exactly one item, whose content is `content`.
void put_item(const std::string& content) {
  const fs::path dir = kw::vault::inbox_dir();
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove(e.path(), ec);
  const kw::json item = {{"id", "item"},         {"source_app", "Tidemark"},
                         {"title", "One item"},  {"kind", "achievement"},
                         {"content", content},   {"tags", kw::json::array()},
                         {"published_at", "2026-03-01T10:00:00+00:00"}};
  if (!kw::write_file_atomic(dir / "item.json", item.dump()).ok()) std::abort();
}

void BM_OpenInboxItem(benchmark::State& state) {
  kw::bench::ProgramWindow& b = kw::bench::program_over_empty_vault("kwbench-inbox", "inbox");
  const auto mib = static_cast<std::size_t>(state.range(0));
  put_item(mib == 0 ? std::string("Finished the course with distinction.")
                    : std::string(mib << 20, 'x'));
  kw::ui::refresh_shell(b.shell);
  draw(b.window);
  QQuickItem* content = b.window->contentItem();
  for (auto _ : state) {
    QQuickItem* card = find_item(content, QStringLiteral("inbound_card_0"));
    if (card == nullptr) {
      state.SkipWithError("no card for the item");
      break;
    }
    const auto start = std::chrono::steady_clock::now();
    click(b.window, card);
    draw(b.window);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    QQuickItem* panel = find_item(content, QStringLiteral("inbox_detail"));
    if (panel == nullptr || !panel->isVisible()) {
      state.SkipWithError("the click did not open the panel");
      break;
    }
    click(b.window, find_item(content, QStringLiteral("inbox_detail_close")));
    draw(b.window);
  }
}

BENCHMARK(BM_OpenInboxItem)->Arg(0)->Arg(7)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  static char name[] = "bench_inbox_item";
  return kw::bench::run_qt_benchmarks(argc, argv, name);
}
