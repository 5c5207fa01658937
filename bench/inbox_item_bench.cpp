// Opening one inbox item in the detail panel of the real window (offscreen, software rendering):
// a click on the item's card, until the window has drawn the frame with the panel, the select
// handler's scan of the folder and the panel's layout included. The item's content is one
// unbroken line of N MiB (0: a short sentence), as a sibling application may send it.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QEventLoop>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "app/runtime_controller.h"
#include "app/shell_context.h"
#include "bench_qt_main.h"
#include "bench_vault.h"
#include "common/files.h"
#include "ui/app_shell/app_shell.h"
#include "ui/app_shell/controller.h"
#include "ui/app_shell/refresh.h"
#include "ui/qml_engine.h"
#include "vault/inbox.h"

namespace {

namespace fs = std::filesystem;

struct Bench {
  fs::path root;
  std::unique_ptr<QQmlApplicationEngine> engine;
  QQuickWindow* window = nullptr;
  kw::ui::AppShell shell;
};

// Lets waiting events run, then waits for the next drawn frame.
void draw(QQuickWindow* window) {
  QCoreApplication::processEvents();
  QEventLoop loop;
  QObject::connect(window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  window->update();
  loop.exec();
}

QQuickItem* named(QQuickItem* item, const QString& name) {
  if (item == nullptr || item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = named(child, name)) return found;
  }
  return nullptr;
}

void click(QQuickWindow* window, QQuickItem* item) {
  const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at.toPoint());
}

// An empty unlocked vault and the window on the inbox page; made once.
Bench& bench() {
  static Bench* b = [] {
    auto* made = new Bench;
    kw::vault::VaultKey key;
    made->root = kw::bench::make_bench_vault("kwbench-inbox", 0, &key);
    ::setenv("LOCALAPPDATA", (made->root / "local").c_str(), 1);
    if (!kw::vault::ensure_inbox_dir().ok()) std::abort();
    kw::ui::install_controller();
    made->engine = kw::ui::make_engine();
    made->engine->load(kw::ui::qml_url("AppShell"));
    if (made->engine->rootObjects().isEmpty()) std::abort();
    made->window = qobject_cast<QQuickWindow*>(made->engine->rootObjects().front());
    if (made->window == nullptr) std::abort();
    made->shell = kw::ui::AppShell(made->window);
    kw::app::ShellContext context;
    context.app_version = "0.0.0";
    context.workspace_lanes = kw::app::workspace_lanes();
    kw::ui::register_shell_callbacks(made->shell, context, kw::app::RuntimeController::create());
    made->shell.set_vault_unlocked(true);
    made->shell.set_active_page("inbox");
    made->window->show();
    draw(made->window);
    qAddPostRoutine([] {
      std::error_code ec;
      fs::remove_all(b->root, ec);
      delete b;
    });
    return made;
  }();
  return *b;
}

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
  Bench& b = bench();
  const auto mib = static_cast<std::size_t>(state.range(0));
  put_item(mib == 0 ? std::string("Finished the course with distinction.")
                    : std::string(mib << 20, 'x'));
  kw::ui::refresh_shell(b.shell);
  draw(b.window);
  QQuickItem* content = b.window->contentItem();
  for (auto _ : state) {
    QQuickItem* card = named(content, QStringLiteral("inbound_card_0"));
    if (card == nullptr) {
      state.SkipWithError("no card for the item");
      break;
    }
    const auto start = std::chrono::steady_clock::now();
    click(b.window, card);
    draw(b.window);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    QQuickItem* panel = named(content, QStringLiteral("inbox_detail"));
    if (panel == nullptr || !panel->isVisible()) {
      state.SkipWithError("the click did not open the panel");
      break;
    }
    click(b.window, named(content, QStringLiteral("inbox_detail_close")));
    draw(b.window);
  }
}

BENCHMARK(BM_OpenInboxItem)->Arg(0)->Arg(7)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  static char name[] = "bench_inbox_item";
  return kw::bench::run_qt_benchmarks(argc, argv, name);
}
