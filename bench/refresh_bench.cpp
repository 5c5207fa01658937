// What a person feels of the window over a vault of 1,000 and 10,000 memories, each figure
// running until the window has drawn the frame that follows (the events in between included).
// The window is the real root component with the program's callbacks, shown on the offscreen
// platform with software rendering, on the memories page.
// - BM_Refresh/N: the full refresh when nothing changed (a page change);
// - BM_RefreshAfterStoringOne/10000: the full refresh after one memory was stored, beside
//   BM_RefreshReadingAll/10000, a refresh that opens every memory (as the first one after
//   unlocking does);
// - BM_OpenMemoriesPage/10000: a click on the navigation's Memories pill, from the dashboard,
//   to the drawn page, beside one refresh.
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
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "bench_vault.h"
#include "bench_window.h"
#include "common/files.h"
#include "common/random.h"
#include "app/runtime_controller.h"
#include "app/shell_context.h"
#include "ui/app_shell/app_shell.h"
#include "ui/app_shell/controller.h"
#include "ui/qml_engine.h"
#include "vault/activity_log.h"
#include "vault/crypto.h"
#include "vault/data_files.h"
#include "vault/inbox.h"
#include "vault/memory_cache.h"
#include "vault/memory_store.h"
#include "vault/profile.h"
#include "vault/session_key.h"
#include "vault/sharing.h"

namespace {

namespace fs = std::filesystem;
using namespace kw::vault;

// One vault per memory count, with a profile, 200 activity entries, 20 sharing rules and an
// empty inbox; made once and reused.
void ensure_vault(int count) {
  static std::map<int, fs::path> roots;
  static std::map<int, VaultKey> keys;
  auto it = roots.find(count);
  if (it == roots.end()) {
    it = roots.emplace(count, kw::bench::make_bench_vault("kwbench-refresh", 0, &keys[count])).first;
    ::setenv("LOCALAPPDATA", (it->second / "local").c_str(), 1);
    if (!save_profile(default_profile()).ok()) std::abort();
    std::vector<ShareRule> rules;
    for (int i = 0; i < count; ++i) {
      Memory m = kw::bench::sample_memory(i);
      auto text = memory_to_json(m);
      if (!text.ok() || !sealed_write(memory_file_name(m.id), *text).ok()) std::abort();
      if (i % (count / 20) == 0) {
        ShareRule r;
        r.memory_id = m.id;
        r.level = static_cast<ShareLevel>(i % 3);
        r.targets = {"Coach"};
        r.updated_at = m.updated_at;
        rules.push_back(r);
      }
    }
    if (!save_share_rules(rules).ok()) std::abort();
    std::vector<ActivityEntry> entries(200);
    for (auto& e : entries) {
      e.timestamp = "2024-06-01T10:00:00+00:00";
      e.action = ActivityAction::MemoryStored;
      e.detail = "Stored: something";
    }
    auto log_text = write_activity_log(entries);
    if (!log_text.ok() || !sealed_write(kActivityFile, *log_text).ok()) std::abort();
    if (!ensure_inbox_dir().ok()) std::abort();
    std::atexit([] {
      std::error_code ec;
      for (auto& [n, root] : roots) fs::remove_all(root, ec);
    });
  }
  ::setenv("USERPROFILE", it->second.c_str(), 1);
  ::setenv("LOCALAPPDATA", (it->second / "local").c_str(), 1);
  if (!store_session_key(keys.at(count)).ok()) std::abort();
}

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

using Clock = std::chrono::steady_clock;
double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Times full refreshes of the memories page, each until its frame is drawn; `before_each`
// runs outside the timing.
template <class Before>
void time_refreshes(benchmark::State& state, Before before_each) {
  ensure_vault(static_cast<int>(state.range(0)));
  go_to("memories");
  const kw::ui::AppShell& shell = window().shell;
  for (auto _ : state) {
    before_each();
    const auto start = Clock::now();
    kw::ui::refresh_shell_full(shell);
    settle_and_draw(window().window);
    state.SetIterationTime(seconds_since(start));
  }
}

void BM_Refresh(benchmark::State& state) {
  time_refreshes(state, [] {});
  shows_all(state, state.range(0));
}

void BM_RefreshReadingAll(benchmark::State& state) {
  time_refreshes(state, [] { drop_memory_cache(); });
  shows_all(state, state.range(0));
}

void BM_RefreshAfterStoringOne(benchmark::State& state) {
  int stored = 0;
  time_refreshes(state, [&stored] {
    Memory m = kw::bench::sample_memory(1'000'000 + stored++);
    m.updated_at = "2030-01-01T00:00:00+00:00";
    if (!save_memory(m).ok()) std::abort();
  });
  shows_all(state, state.range(0) + stored);
  // Take the stored ones away again, for the figures that follow.
  for (int i = 0; i < stored; ++i) {
    std::error_code ec;
    fs::remove(data_folder() / memory_file_name(kw::bench::sample_memory(1'000'000 + i).id), ec);
  }
  state.SetLabel("vs BM_RefreshReadingAll/" + std::to_string(state.range(0)));
}

void BM_OpenMemoriesPage(benchmark::State& state) {
  ensure_vault(static_cast<int>(state.range(0)));
  Window& w = window();
  for (auto _ : state) {
    go_to("home");
    QQuickItem* pill = find_item(w.window->contentItem(), QStringLiteral("nav_pill_memories"));
    if (pill == nullptr) {
      state.SkipWithError("no navigation pill");
      break;
    }
    const auto start = Clock::now();
    click(pill);
    settle_and_draw(w.window);
    state.SetIterationTime(seconds_since(start));
    if (w.shell.get_active_page() != "memories") {
      state.SkipWithError("the click did not open the page");
      break;
    }
  }
  state.SetLabel("vs BM_Refresh/" + std::to_string(state.range(0)));
}

// Several passes at 10,000, each drawn to its frame.
BENCHMARK(BM_Refresh)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_RefreshReadingAll)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_RefreshAfterStoringOne)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_OpenMemoriesPage)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace

int main(int argc, char** argv) {
  static char name[] = "bench_refresh";
  return kw::bench::run_qt_benchmarks(argc, argv, name);
}
