// The full refresh of the window over a vault of 1,000 and 10,000 memories, beside the floor of
// one list_memories pass over the same vault. The window is the real root component, shown on
// the offscreen platform, on its dashboard.
#include <benchmark/benchmark.h>

#include "bench_qt_main.h"
#include <stdlib.h>

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "bench_vault.h"
#include "common/files.h"
#include "common/random.h"
#include "ui/app_shell/app_shell.h"
#include "ui/app_shell/controller.h"
#include "ui/qml_engine.h"
#include "vault/activity_log.h"
#include "vault/crypto.h"
#include "vault/data_files.h"
#include "vault/inbox.h"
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

struct Window {
  std::unique_ptr<QQmlApplicationEngine> engine;
  kw::ui::AppShell shell;
};

Window& window() {
  static Window w = [] {
    Window made;
    made.engine = kw::ui::make_engine();
    made.engine->load(kw::ui::qml_url("AppShell"));
    if (made.engine->rootObjects().isEmpty()) std::abort();
    made.shell = kw::ui::AppShell(made.engine->rootObjects().front());
    made.shell.set_active_page("home");
    made.shell.set_vault_unlocked(true);
    QCoreApplication::processEvents();
    return made;
  }();
  return w;
}

void BM_RefreshShell(benchmark::State& state) {
  ensure_vault(static_cast<int>(state.range(0)));
  const kw::ui::AppShell& shell = window().shell;
  for (auto _ : state) {
    kw::ui::refresh_shell_full(shell);
    if (shell.get_text("stat_total").toInt() != state.range(0)) state.SkipWithError("lost memories");
  }
}

void BM_Floor_ListMemories(benchmark::State& state) {
  ensure_vault(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto list = list_memories();
    if (list.size() != static_cast<std::size_t>(state.range(0))) state.SkipWithError("lost memories");
    benchmark::DoNotOptimize(list);
  }
}

BENCHMARK(BM_RefreshShell)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_ListMemories)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  static char name[] = "bench_refresh";
  return kw::bench::run_qt_benchmarks(argc, argv, name);
}
