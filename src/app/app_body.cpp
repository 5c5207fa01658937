#include "app/app_body.h"

#include <QQmlApplicationEngine>
#include <QQmlError>
#include <QQuickWindow>
#include <QVariantMap>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "app/async_runtime.h"
#include "app/gui_application.h"
#include "app/runtime_controller.h"
#include "app/shell_context.h"
#include "app/update_settings.h"
#include "app/version.h"
#include "common/files.h"
#include "common/log.h"
#include "decision/fault.h"
#include "i18n/i18n.h"
#include "platform/paths.h"
#include "startup/diagnostics.h"
#include "startup/normalization.h"
#include "startup/single_instance.h"
#include "ui/app_shell/app_shell.h"
#include "ui/app_shell/controller.h"
#include "ui/app_shell/feedback_screen.h"
#include "ui/app_shell/vault_panel.h"
#include "ui/qml_engine.h"
#include "updater/updater.h"
#include "vault/data_files.h"
#include "vault/identity.h"
#include "vault/inbox.h"
#include "vault/session_key.h"

namespace kw::app {
namespace {

constexpr char kTarget[] = "keepwell";
constexpr char kWindowTarget[] = "keepwell::ui::app_shell";
constexpr char kShellFailed[] = "KW_NATIVE_SHELL_FAILED";
constexpr char kShellFailedText[] = "The window platform failed to start: ";

WindowSessionObserver& observer_slot() {
  static WindowSessionObserver observer;
  return observer;
}

decision::Fault shell_failed(const std::string& cause) {
  return decision::make_fault(kShellFailed, kShellFailedText + cause);
}

std::string supported_locales_text() {
  std::string list = "[";
  bool first = true;
  for (std::string_view locale : i18n::kSupportedLocales) {
    if (!first) list += ", ";
    list += '"';
    list += locale;
    list += '"';
    first = false;
  }
  return list + "]";
}

// The updater's HTTPS exchanges run on the async run time's workers while this thread waits.
updater::Executor runtime_executor() {
  AsyncRuntime* runtime = AsyncRuntime::current();
  if (runtime == nullptr) return updater::default_executor();
  return [runtime](updater::Task task) { return runtime->spawn(std::move(task)); };
}

// The window: the platform, then the root component with its properties at their defaults,
// created hidden so that nothing shows before its first texts are in.
struct Window {
  std::unique_ptr<QQmlApplicationEngine> engine;
  QQuickWindow* window = nullptr;
};

// A warning of the window's engine (a binding loop, a TypeError, an undefined name) is a WARN
// line of the window's target, with where it comes from.
void log_window_warnings(const QList<QQmlError>& warnings) {
  for (const QQmlError& w : warnings) {
    log::warn(kWindowTarget, w.description().toStdString(),
              {{"file", w.url().toString().toStdString()}, {"line", std::to_string(w.line())}});
  }
}

Result<Window> create_window() {
  if (auto app = open_gui_application(); !app.ok()) return err(app.error());
  Window w;
  w.engine = ui::make_engine();
  // While the root component loads, its warnings are gathered here for the load error; the
  // connection ends before this function does.
  QList<QQmlError> load_warnings;
  const QMetaObject::Connection gathering =
      QObject::connect(w.engine.get(), &QQmlEngine::warnings,
                       [&load_warnings](const QList<QQmlError>& list) { load_warnings << list; });
  w.engine->setInitialProperties(QVariantMap{{QStringLiteral("visible"), false}});
  w.engine->load(ui::qml_url("AppShell"));
  QObject::disconnect(gathering);
  if (w.engine->rootObjects().isEmpty()) {
    QStringList errors;
    for (const QQmlError& e : load_warnings) errors << e.toString();
    return err("the root window could not be created: " + errors.join("; ").toStdString());
  }
  // The window is up: what it reported while loading, and every later warning, goes to the log.
  log_window_warnings(load_warnings);
  QObject::connect(w.engine.get(), &QQmlEngine::warnings, w.engine.get(), &log_window_warnings);
  w.window = qobject_cast<QQuickWindow*>(w.engine->rootObjects().front());
  if (w.window == nullptr) return err("the root component is not a window");
  return w;
}

}  // namespace

void set_window_session_observer(WindowSessionObserver observer) {
  observer_slot() = std::move(observer);
}

std::optional<decision::Fault> app_main() {
  using decision::make_fault;

  // 1. Locale.
  const std::string locale = i18n::resolve_locale();

  // 2.-5. Banner.
  log::info(kTarget, "Keepwell v" + std::string(APP_VERSION) + " native shell starting");
  log::info(kTarget, "Keepwell locale resolved to '" + locale + "'");
  log::info(kTarget, "Keepwell supports locales: " + supported_locales_text());
  const auto fault_policy_count = static_cast<std::uint32_t>(decision::FAULT_TABLE.size());
  log::info(kTarget, "Keepwell fault table loaded with " + std::to_string(fault_policy_count) +
                         " policies");

  // 6. Required normalization matrices.
  auto matrices = startup::load_required_matrices();
  if (!matrices.ok()) return make_fault("KW_NORMALIZATION_MATRIX_INVALID", matrices.error());
  log::info(kTarget, "Keepwell loaded " + std::to_string(matrices->size()) +
                         " required normalization matrices");

  // 7. Own executable.
  auto exe = startup::current_executable();
  if (!exe.ok()) return make_fault("KW_CURRENT_EXE_FAILED", exe.error());

  // 8. A copy already showing its window takes over.
  if (startup::hand_over_to_running_copy(*exe)) return std::nullopt;

  // 9. Update check, awaited; its failures only warn.
  {
    updater::UpdaterHooks hooks;
    hooks.executor = runtime_executor();
    auto update = updater::check_for_update(load_updater_settings(), hooks);
    if (!update.ok()) {
      (void)decision::report_fault(
          make_fault("KW_UPDATER_WARNING", updater::trapped_detail(update.error())));
    }
  }

  // 10. Data folder, after finishing what a destroy or a creation cut short left.
  vault::finish_interrupted_changes();
  const std::filesystem::path data = platform::data_dir();
  if (Status s = create_dirs_private(data); !s.ok()) {
    return make_fault("KW_DATA_DIR_CREATE_FAILED",
                      "Data directory creation failed at " + data.string() + ": " + s.error());
  }

  // 11. Diagnostics session.
  auto session = startup::start_diagnostics(locale);
  if (!session.ok()) return make_fault("KW_RUNTIME_DIAGNOSTICS_START_FAILED", session.error());

  // 12. Inbox folder.
  if (Status s = vault::ensure_inbox_dir(); !s.ok()) {
    return make_fault("KW_INBOX_DIR_CREATE_FAILED", s.error());
  }

  // 13. Start-up diagnostics.
  startup::StartupProbes probes;
  probes.vault_exists = [] { return vault::vault_exists(); };
  probes.vault_unlocked = [] { return vault::is_unlocked(); };
  probes.inbox_count = [] { return static_cast<std::uint64_t>(vault::count_inbox()); };
  if (Status s = startup::write_startup_diagnostics(session->run_id, locale, fault_policy_count,
                                                    session->recovered, probes);
      !s.ok()) {
    return make_fault("KW_RUNTIME_DIAGNOSTICS_WRITE_FAILED", s.error());
  }

  // 14. Recovery warning.
  if (session->recovered) startup::log_recovered_from_ungraceful_exit();

  // 15. Shell context, with what the diagnostics files say about the previous run.
  std::optional<std::string> last_recovered_at;
  if (auto note = startup::read_last_resume_note()) last_recovered_at = note->recovered_at_utc;
  bool recovered_last_start = false;
  if (auto latest = startup::read_latest_startup()) {
    recovered_last_start = latest->recovered_from_previous_ungraceful_exit;
  }
  const ShellContext context =
      make_shell_context(std::move(last_recovered_at), recovered_last_start);

  // 16. Runtime controller, no panel message yet.
  RuntimeControllerRef controller = RuntimeController::create();

  // 17. Window.
  auto created = create_window();
  if (!created.ok()) return shell_failed(created.error());
  Window window = std::move(*created);
  const ui::AppShell shell(window.window);

  // 18. First state.
  ui::show_start_state(shell, context, controller);

  // 19. Callbacks; from here on only the handlers hold the runtime controller.
  ui::install_controller();
  ui::register_shell_callbacks(shell, context, controller);
  controller.reset();

  // 20. Window session. Closing the window ends the event loop; a later launch finds this
  // copy through its raise socket while the window is shown.
  startup::serve_window_raise(window.window);
  window.window->show();
  if (observer_slot()) observer_slot()(*window.window, shell);
  const int rc = QApplication::exec();
  window.window->hide();
  if (rc != 0) return shell_failed("the event loop ended with code " + std::to_string(rc));

  // 21. The window goes; the handlers held it only weakly.
  window.engine.reset();

  // 22. Clean shutdown.
  if (Status s = startup::finish_diagnostics(); !s.ok()) {
    return make_fault("KW_RUNTIME_DIAGNOSTICS_FINISH_FAILED", s.error());
  }
  return std::nullopt;
}

}  // namespace kw::app
