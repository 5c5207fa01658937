// What a person feels of the window over kept vaults of 10,000 and 100,000 memories, each
// figure running until the window has drawn the frame that follows (the events in between
// included), each a ratio whose sides run in turn in one process (bench/interleaved.h) beside
// the full listing of the store (every file opened) or the fair floor (bench/fair_floor.h).
// The window is the real root component with the program's callbacks, shown on the offscreen
// platform with software rendering.
// - BM_NavigationRefresh/N: the full refresh a navigation runs, with nothing changed;
// - BM_PageSwitch/10000: a click on the navigation's Memories pill, from the dashboard, to the
//   drawn page, with nothing changed;
// - BM_Filter/10000: a kind filter chosen on the memories page, from "all";
// - BM_Unlock/10000: the passphrase submitted on the gate to the drawn window (key derivation,
//   the first refresh reading every file) beside key derivation and the fair floor.
#include <benchmark/benchmark.h>

#include "bench_qt_main.h"
#include <stdlib.h>

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QEventLoop>
#include <QTest>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench_vault.h"
#include "bench_window.h"
#include "fair_floor.h"
#include "interleaved.h"
#include "app/runtime_controller.h"
#include "app/shell_context.h"
#include "ui/app_shell/app_shell.h"
#include "ui/app_shell/controller.h"
#include "ui/qml_engine.h"
#include "vault/crypto.h"
#include "vault/data_files.h"
#include "vault/identity.h"
#include "vault/memory_cache.h"
#include "vault/memory_store.h"
#include "vault/session_key.h"

namespace {

namespace fs = std::filesystem;
using namespace kw::vault;

using Window = kw::bench::ProgramWindow;
using kw::bench::settle_and_draw;

// Made once; taken down while the application still exists.
Window& window() {
  static Window* w = [] {
    Window* made = kw::bench::open_program_window("home").release();
    qAddPostRoutine([] { delete w; });
    return made;
  }();
  return *w;
}

using kw::bench::find_item;

// The window on a page, as its navigation pill shows it.
void go_to(const char* page) {
  Window& w = window();
  auto* main_column = w.window->findChild<QQuickItem*>("main_column");
  if (main_column == nullptr) std::abort();
  QMetaObject::invokeMethod(main_column, "go_to", Q_ARG(QVariant, QString::fromUtf8(page)));
  settle_and_draw(w.window);
}

void click(QQuickItem* item) { kw::bench::click(window().window, item); }

bool shows_all(benchmark::State& state, std::int64_t count) {
  if (window().shell.get_text("stat_total").toLongLong() == count) return true;
  state.SkipWithError("the window does not show every memory");
  return false;
}


// The kept vault of `count` memories, unlocked, the window told so.
void ensure_vault(int count) {
  kw::bench::unlock_kept_bench_vault(count);
  window().shell.set_vault_unlocked(true);
}

std::size_t full_listing() {
  drop_memory_cache();
  return list_memory_snapshot().memories->size();
}

kw::bench::Side listing_side(benchmark::State& state) {
  return {"listing", [&state] {
            if (full_listing() != static_cast<std::size_t>(state.range(0))) {
              state.SkipWithError("lost memories");
            }
          }};
}

// After a full listing (which forgets what the window was built from) the window is brought
// up to date once, so that the timed side finds nothing changed.
void refresh_once() {
  kw::ui::refresh_shell_full(window().shell);
  settle_and_draw(window().window);
}

void BM_NavigationRefresh(benchmark::State& state) {
  ensure_vault(static_cast<int>(state.range(0)));
  go_to("memories");
  kw::bench::run_interleaved(
      state,
      {{"refresh", [] { refresh_once(); }, [] { refresh_once(); }}, listing_side(state)},
      {{0, 1}});
  shows_all(state, state.range(0));
}

void BM_PageSwitch(benchmark::State& state) {
  ensure_vault(static_cast<int>(state.range(0)));
  Window& w = window();
  QQuickItem* pill = nullptr;
  kw::bench::run_interleaved(
      state,
      {{"switch",
        [&] {
          click(pill);
          settle_and_draw(w.window);
        },
        [&] {
          go_to("home");
          refresh_once();
          pill = find_item(w.window->contentItem(), QStringLiteral("nav_pill_memories"));
          if (pill == nullptr) std::abort();
        }},
       listing_side(state)},
      {{0, 1}});
  if (w.shell.get_active_page() != "memories") state.SkipWithError("the click did not open the page");
}

void BM_Filter(benchmark::State& state) {
  ensure_vault(static_cast<int>(state.range(0)));
  go_to("memories");
  Window& w = window();
  auto filter = [&w](const char* kind) {
    QMetaObject::invokeMethod(w.shell.root(), "filter_memories",
                              Q_ARG(QString, QString::fromUtf8(kind)));
    settle_and_draw(w.window);
  };
  kw::bench::run_interleaved(
      state,
      {{"filter", [&] { filter("evidence"); },
        [&] {
          refresh_once();
          filter("all");
        }},
       listing_side(state)},
      {{0, 1}});
  filter("all");
}

void BM_Unlock(benchmark::State& state) {
  ensure_vault(static_cast<int>(state.range(0)));
  Window& w = window();
  const Bytes salt = hex_decode(read_vault_meta().value().salt).value();
  const std::string folder = (data_folder() / kMemoriesFolder).string();
  kw::bench::FairFloor floor;
  kw::bench::run_interleaved(
      state,
      {{"unlock",
        [&] {
          QMetaObject::invokeMethod(w.shell.root(), "submit_passphrase",
                                    Q_ARG(QString, QString::fromUtf8(kw::bench::kBenchPassphrase)));
          settle_and_draw(w.window);
        },
        [&] {
          QMetaObject::invokeMethod(w.shell.root(), "lock_vault");
          settle_and_draw(w.window);
        }},
       {"floor",
        [&] {
          auto key = derive_key(kw::bench::kBenchPassphrase, salt);
          if (!key.ok() ||
              floor.list(folder, key->data()).size() != static_cast<std::size_t>(state.range(0))) {
            state.SkipWithError("the floor lost memories");
          }
        }}},
      {{0, 1}});
  if (!is_unlocked()) state.SkipWithError("the passphrase did not unlock the vault");
  shows_all(state, state.range(0));
}

BENCHMARK(BM_NavigationRefresh)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_NavigationRefresh)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PageSwitch)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_Filter)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_Unlock)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

int main(int argc, char** argv) {
  static char name[] = "bench_refresh";
  return kw::bench::run_qt_benchmarks(argc, argv, name);
}
