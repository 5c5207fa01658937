// The application body's window session in this process: the owner works in the window (a
// vault, the settings page, a language), then asks the window to close once; the event loop
// ends and the body finishes its clean shutdown.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <optional>
#include <string>

#include "app/app_body.h"
#include "common/files.h"
#include "i18n/i18n.h"
#include "platform/paths.h"
#include "startup/diagnostics.h"
#include "support/test_env.h"
#include "support/wait.h"
#include "ui/app_shell/app_shell.h"
#include "vault/session_key.h"

namespace kw::app {
namespace {

namespace fs = std::filesystem;

// A visible item of the visual tree by objectName (items a loader or a repeater made included).
QQuickItem* item_named(QQuickItem* root, const QString& name) {
  for (QQuickItem* child : root->childItems()) {
    if (!child->isVisible()) continue;
    if (child->objectName() == name) return child;
    if (QQuickItem* found = item_named(child, name)) return found;
  }
  return nullptr;
}

QQuickItem* item_named(QQuickWindow& window, const char* name) {
  return item_named(window.contentItem(), QString::fromUtf8(name));
}

// A left click in the middle of the named item, delivered to the window as the platform would.
bool click(QQuickWindow& window, const char* name) {
  const bool shown = test::wait_until([&] { return item_named(window, name) != nullptr; },
                                      std::string("a visible ") + name);
  if (!shown) return false;
  QQuickItem* item = item_named(window, name);
  const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
  QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
  return true;
}

class WindowClose : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    // The shipped resources beside the working folder, as the program finds them.
    fs::create_directory_symlink(test::source_dir() / "data", test::work_dir() / "data");
    i18n::reset_i18n_table_for_test();
    // The update check meets a closed port on this machine and only warns.
    ASSERT_TRUE(create_dirs_private(platform::data_dir()).ok());
    ASSERT_TRUE(write_file_atomic(platform::data_dir() / "updater.json",
                                  R"({"base_url": "https://127.0.0.1:9"})")
                    .ok());
  }
  void TearDown() override {
    set_window_session_observer({});
    vault::clear_session_key();
    i18n::reset_i18n_table_for_test();
  }
};

// With a language chosen on the settings page (or none), one close request of the window ends
// the session: the window goes, the event loop ends, and the body returns without a fault after
// removing the session state.
TEST_P(WindowClose, OneCloseRequestEndsTheSession) {
  const std::string language = GetParam();
  bool closed_once = false;
  bool visible_after_close = true;
  set_window_session_observer([&](QQuickWindow& window, const ui::AppShell& shell) {
    QTimer::singleShot(0, &window, [&window, shell, &language, &closed_once, &visible_after_close] {
      const auto give_up = [] { QCoreApplication::exit(3); };
      // A vault of the owner's, through the gate's form.
      shell.set("passphrase_input", QStringLiteral("correct horse battery staple"));
      shell.set("confirm_input", QStringLiteral("correct horse battery staple"));
      if (!click(window, "primary_button")) return give_up();
      if (!test::wait_until([&] { return shell.get("vault_unlocked").toBool(); }, "the vault")) {
        return give_up();
      }
      if (!language.empty()) {
        if (!click(window, "nav_pill_settings")) return give_up();
        if (!click(window, ("language_" + language).c_str())) return give_up();
        if (!test::wait_until([&] { return i18n::resolve_locale() == language; },
                              "the language " + language)) {
          return give_up();
        }
      }
      // The close request the window manager sends; nothing else ends the loop.
      window.close();
      closed_once = true;
      visible_after_close = window.isVisible();
      if (visible_after_close) return give_up();
      // The loop ends by itself; should it not, the test stops it after a generous deadline.
      auto* deadline = new QTimer(QCoreApplication::instance());
      deadline->setSingleShot(true);
      QObject::connect(deadline, &QTimer::timeout, [] { QCoreApplication::exit(4); });
      QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, deadline,
                       &QObject::deleteLater);
      deadline->start(test::kWaitMs);
    });
  });

  const std::optional<decision::Fault> fault = app_main();

  EXPECT_TRUE(closed_once);
  EXPECT_FALSE(visible_after_close) << "the first close request left the window open";
  EXPECT_FALSE(fault.has_value()) << (fault ? fault->code + ": " + fault->detail : "");
  EXPECT_FALSE(fs::exists(startup::session_state_path())) << "the shutdown was not clean";
  if (!language.empty()) {
    EXPECT_EQ(i18n::resolve_locale(), language);
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowClose, ::testing::Values("", "es", "fr", "de"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(*info.param ? info.param : "unchanged");
                         });

}  // namespace
}  // namespace kw::app
