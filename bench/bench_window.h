#pragma once
// Helpers of the benchmarks that drive the real window: opening the program's window, waiting
// for a drawn frame, finding an item by objectName and clicking it.

#include <QCoreApplication>
#include <QEventLoop>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/runtime_controller.h"
#include "bench_vault.h"
#include "app/shell_context.h"
#include "ui/app_shell/app_shell.h"
#include "ui/app_shell/controller.h"
#include "ui/qml_engine.h"

namespace kw::bench {

// Runs the events that are waiting, then asks for a frame and waits until it is drawn (at most
// `timeout_ms`).
inline void settle_and_draw(QQuickWindow* window, int timeout_ms = 5000) {
  QCoreApplication::processEvents();
  QEventLoop loop;
  QObject::connect(window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
  QTimer::singleShot(timeout_ms, &loop, &QEventLoop::quit);
  window->update();  // a frame even when nothing changed
  loop.exec();
}

struct ProgramWindow {
  std::unique_ptr<QQmlApplicationEngine> engine;
  QQuickWindow* window = nullptr;
  kw::ui::AppShell shell;
};

// The program's root window with the controller installed and the callbacks registered as the
// application registers them, unlocked, shown on `page` and drawn once. Aborts when it cannot
// be made.
inline std::unique_ptr<ProgramWindow> open_program_window(const char* page) {
  auto made = std::make_unique<ProgramWindow>();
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
  made->shell.set_active_page(QString::fromUtf8(page));
  made->shell.set_vault_unlocked(true);
  made->window->show();
  settle_and_draw(made->window);
  return made;
}

// The program's window over an empty unlocked vault in a temporary folder (named after
// `prefix`), with the inbox folder inside that folder, shown on `page`. With `passphrase` the
// vault is made as the owner makes it, under kBenchPassphrase, so that the window can lock and
// unlock it. Made once per process; the folder goes when the application ends.
inline ProgramWindow& program_over_empty_vault(const char* prefix, const char* page,
                                               bool passphrase = false) {
  struct Made {
    std::filesystem::path root;
    std::unique_ptr<ProgramWindow> program;
  };
  static Made* made = [prefix, page, passphrase] {
    auto* m = new Made;
    if (passphrase) {
      std::string templ = std::string("/tmp/") + prefix + "XXXXXX";
      if (::mkdtemp(templ.data()) == nullptr) std::abort();
      ::setenv("USERPROFILE", templ.c_str(), 1);
      if (!kw::vault::create_vault(kBenchPassphrase).ok()) std::abort();
      m->root = templ;
    } else {
      kw::vault::VaultKey key;
      m->root = make_bench_vault(prefix, 0, &key);
    }
    ::setenv("LOCALAPPDATA", (m->root / "local").c_str(), 1);
    if (!kw::vault::ensure_inbox_dir().ok()) std::abort();
    m->program = open_program_window(page);
    qAddPostRoutine([] {
      std::error_code ec;
      std::filesystem::remove_all(made->root, ec);
      delete made;
    });
    return m;
  }();
  return *made->program;
}

// An item of the window by objectName, through the visual tree (rows and pills made by
// repeaters included).
inline QQuickItem* find_item(QQuickItem* item, const QString& name) {
  if (item == nullptr || item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = find_item(child, name)) return found;
  }
  return nullptr;
}

// A left click at the item's centre.
inline void click(QQuickWindow* window, QQuickItem* item) {
  const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at.toPoint());
}

}  // namespace kw::bench
