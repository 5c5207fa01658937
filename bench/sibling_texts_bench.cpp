// What one item with huge texts costs the window (offscreen, software rendering): a click until
// the window has drawn the frame, for the inbox page, the item's card, and after the item was
// stored Home and Memories. The huge item has a 5 MB one-line title, a 1 MB source and 100,000
// tags (under the inbox's size limit); each benchmark runs it interleaved with an ordinary item
// and reports the ratio huge/ordinary. The BM_Accepted* benchmarks accept the item through the
// window's own accept callback, over the card the refresh drew (the memory stored, the activity
// log recording it), and then time Home, Memories, the dashboard's Lock, and the passphrase
// submitted on the gate.
#include <benchmark/benchmark.h>

#include <QQuickItem>
#include <QQuickWindow>
#include <filesystem>
#include <string>

#include "bench_qt_main.h"
#include "bench_vault.h"
#include "bench_window.h"
#include "common/files.h"
#include "interleaved.h"
#include "ui/app_shell/refresh.h"
#include "vault/activity_log.h"
#include "vault/export_delete.h"
#include "vault/identity.h"
#include "vault/inbox.h"
#include "vault/memory_store.h"
#include "vault/session_key.h"

namespace {

namespace fs = std::filesystem;

struct Item {
  std::string title, source;
  kw::json tags;
};

Item huge_item() {
  Item item{std::string(5'000'000, 'T'), std::string(1'000'000, 'S'), kw::json::array()};
  for (int i = 0; i < 100000; ++i) item.tags.push_back("tag" + std::to_string(i));
  return item;
}

Item ordinary_item() {
  return {"Finished the course with distinction", "Tidemark", kw::json::array({"work", "growth"})};
}

// The two items, made once.
const Item& huge() {
  static const Item item = huge_item();
  return item;
}
const Item& ordinary() {
  static const Item item = ordinary_item();
  return item;
}

// The largest frame (the huge texts laid out whole) may take far longer than the usual wait.
void draw(QQuickWindow* window) { kw::bench::settle_and_draw(window, 120000); }

kw::bench::ProgramWindow& program() {
  return kw::bench::program_over_empty_vault("kwbench-sibling", "home", true);
}

QQuickItem* item_named(const QString& name) {
  QQuickItem* found = kw::bench::find_item(program().window->contentItem(), name);
  if (found == nullptr) std::abort();
  return found;
}

void click_and_draw(const QString& name) {
  QQuickWindow* window = program().window;
  kw::bench::click(window, item_named(name));
  draw(window);
}

void go_to(const char* page) { click_and_draw(QStringLiteral("nav_pill_%1").arg(page)); }

// The inbox holds exactly this item.
void put_in_inbox(const Item& item) {
  const fs::path dir = kw::vault::inbox_dir();
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove(e.path(), ec);
  const kw::json json = {{"id", "item"},          {"source_app", item.source},
                         {"title", item.title},   {"kind", "achievement"},
                         {"content", "Looks good"}, {"tags", item.tags},
                         {"published_at", "2026-03-01T10:00:00+00:00"}};
  if (!kw::write_file_atomic(dir / "item.json", json.dump()).ok()) std::abort();
}

void unlock_if_locked() {
  kw::bench::ProgramWindow& p = program();
  if (kw::vault::is_unlocked()) return;
  QMetaObject::invokeMethod(p.shell.root(), "submit_passphrase",
                            Q_ARG(QString, QString::fromUtf8(kw::bench::kBenchPassphrase)));
  draw(p.window);
  if (!kw::vault::is_unlocked()) std::abort();
}

// The inbox holds exactly this item, and the vault exactly the memory accepting it made; the
// window's lists show them.
void hold(const Item& item) {
  kw::bench::ProgramWindow& p = program();
  unlock_if_locked();
  (void)kw::vault::delete_all_memory_files();
  put_in_inbox(item);
  kw::vault::Memory m;
  m.id = "accepted";
  m.kind = kw::vault::MemoryKind::Achievement;
  m.title = item.title;
  m.source = item.source;
  m.content = "Looks good";
  m.created_at = "2026-03-01T10:00:00+00:00";
  m.updated_at = "2026-03-02T10:00:00+00:00";
  for (const auto& tag : item.tags) m.tags.push_back(tag.get<std::string>());
  if (!kw::vault::save_memory(m).ok()) std::abort();
  // Storing records the title in the activity log; the log is kept from growing round by round.
  if (!kw::vault::clear_activity_log().ok()) std::abort();
  p.shell.set_inbox_selected_index(-1);
  kw::ui::refresh_shell(p.shell);
  draw(p.window);
}

// Each side sets its item up (`prepare`: held in the inbox, or accepted), goes to `from`, and
// is timed from the click on `target` to the drawn frame.
void run_sides(benchmark::State& state, const char* from, const QString& target,
               void (*prepare)(const Item&) = hold) {
  auto side = [&](const char* name, const Item& item) {
    return kw::bench::Side{name, [target] { click_and_draw(target); },
                           [from, prepare, &item] {
                             prepare(item);
                             go_to(from);
                           }};
  };
  kw::bench::run_interleaved(state, {side("huge", huge()), side("ordinary", ordinary())}, {{0, 1}});
}

void BM_HugeItemInboxPage(benchmark::State& state) {
  run_sides(state, "home", QStringLiteral("nav_pill_inbox"));
}

void BM_HugeItemCard(benchmark::State& state) {
  run_sides(state, "inbox", QStringLiteral("inbound_card_0"));
}

void BM_HugeItemHome(benchmark::State& state) {
  run_sides(state, "memories", QStringLiteral("nav_pill_home"));
}

void BM_HugeItemMemories(benchmark::State& state) {
  run_sides(state, "home", QStringLiteral("nav_pill_memories"));
}

// The vault holds exactly the memory accepting this item made, and the activity log exactly
// what that accept and the window's steps since recorded; the window shows them.
void accept(const Item& item) {
  kw::bench::ProgramWindow& p = program();
  unlock_if_locked();
  (void)kw::vault::delete_all_memory_files();
  if (!kw::vault::clear_activity_log().ok()) std::abort();
  put_in_inbox(item);
  p.shell.set_inbox_selected_index(-1);
  kw::ui::refresh_shell(p.shell);
  QMetaObject::invokeMethod(p.shell.root(), "accept_inbox_item", Q_ARG(QString, QStringLiteral("item")));
  if (!kw::vault::load_memory("item").ok()) std::abort();
  draw(p.window);
}

void BM_AcceptedItemHome(benchmark::State& state) {
  run_sides(state, "memories", QStringLiteral("nav_pill_home"), accept);
}

void BM_AcceptedItemMemories(benchmark::State& state) {
  run_sides(state, "home", QStringLiteral("nav_pill_memories"), accept);
}

void BM_AcceptedItemLock(benchmark::State& state) {
  run_sides(state, "home", QStringLiteral("lock_button"), accept);
  if (kw::vault::is_unlocked()) state.SkipWithError("the lock button did not lock the vault");
}

// From the gate after the item was accepted and the vault locked: the passphrase submitted
// until the window has drawn the frame.
void BM_AcceptedItemUnlock(benchmark::State& state) {
  auto side = [](const char* name, const Item& item) {
    return kw::bench::Side{name,
                           [] {
                             kw::bench::ProgramWindow& p = program();
                             QMetaObject::invokeMethod(
                                 p.shell.root(), "submit_passphrase",
                                 Q_ARG(QString, QString::fromUtf8(kw::bench::kBenchPassphrase)));
                             draw(p.window);
                           },
                           [&item] {
                             accept(item);
                             go_to("home");
                             click_and_draw(QStringLiteral("lock_button"));
                             if (kw::vault::is_unlocked()) std::abort();
                           }};
  };
  kw::bench::run_interleaved(state, {side("huge", huge()), side("ordinary", ordinary())}, {{0, 1}});
  if (!kw::vault::is_unlocked()) state.SkipWithError("the passphrase did not unlock the vault");
}

BENCHMARK(BM_HugeItemInboxPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_HugeItemCard)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_HugeItemHome)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_HugeItemMemories)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_AcceptedItemHome)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_AcceptedItemMemories)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_AcceptedItemLock)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_AcceptedItemUnlock)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace

int main(int argc, char** argv) {
  static char name[] = "bench_sibling_texts";
  return kw::bench::run_qt_benchmarks(argc, argv, name);
}
