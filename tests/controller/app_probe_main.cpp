// A test-only copy of the program: the real entry and application body, with a dialog
// presenter that answers on its own and a window session driven by a script, for the
// subprocess tests of the whole start-up, session and shutdown.
//
//   KW_PROBE_SESSION  what to do once the window is shown:
//                       close     close the window (a clean end)
//                       exit_app  raise the window's quit callback
//                       warn      make the engine report a warning (a binding that reads a
//                                 name nothing declares), then close the window
//   KW_PROBE_ANSWER   the answer to every dialog: "yes" or "no" (default)
//
// What the probe reports goes to standard output as lines starting with "PROBE ".

#include <QMetaObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/app_body.h"
#include "app/entry.h"
#include "platform/dialog.h"
#include "ui/app_shell/app_shell.h"

namespace {

void say(const std::string& line) {
  std::string out = "PROBE " + line + "\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

std::string env_or(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : fallback;
}

class AnsweringPresenter final : public kw::platform::DialogPresenter {
 public:
  kw::platform::DialogAnswer ask_yes_no_warning(const std::string&, const std::string&) override {
    say("dialog restart");
    return env_or("KW_PROBE_ANSWER", "no") == "yes" ? kw::platform::DialogAnswer::Yes
                                                    : kw::platform::DialogAnswer::No;
  }
  kw::platform::DialogAnswer show_error(const std::string&, const std::string&) override {
    say("dialog exit");
    return kw::platform::DialogAnswer::Ok;
  }
};

void report(const kw::ui::AppShell& shell, const char* name) {
  say(std::string(name) + "=" + shell.get_text(name).toStdString());
}

// A warning long after the root component has loaded: an item whose binding reads an
// undeclared name, placed in the window's own engine.
void provoke_warning(QQuickWindow& window) {
  say("provoking a warning");
  QQmlComponent component(qmlEngine(&window));
  component.setData("import QtQuick\nItem {\n    width: no_such_name.width\n}\n",
                    QUrl(QStringLiteral("file:///probe/ProbeWarning.qml")));
  const std::unique_ptr<QObject> item(component.create());
}

}  // namespace

int main() {
  kw::platform::set_dialog_presenter(std::make_unique<AnsweringPresenter>());
  kw::app::set_window_session_observer([](QQuickWindow& window, const kw::ui::AppShell& shell) {
    say("window shown");
    for (const char* name : {"active_page", "runtime_title", "diagnostics_line", "stat_total",
                             "trust_line", "feedback_history"}) {
      report(shell, name);
    }
    const std::string session = env_or("KW_PROBE_SESSION", "close");
    QTimer::singleShot(0, &window, [&window, session] {
      if (session == "exit_app") {
        QMetaObject::invokeMethod(&window, "exit_app");
      } else if (session == "warn") {
        provoke_warning(window);
        QTimer::singleShot(0, &window, [&window] { window.close(); });
      } else {
        window.close();
      }
    });
  });
  const int rc = kw::app::run_entry(kw::app::app_main);
  say("body returned");
  return rc;
}
