#pragma once
// Loads a QML component of the program into an offscreen window, sets properties, clicks,
// types and grabs frames to PNG files. Property access fails the test when the name does not
// exist (QObject::setProperty would silently make a dynamic property).

#include <QImage>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <ostream>

#include "ui/app_shell/app_shell.h"

// Readable values in GoogleTest messages (found by argument-dependent lookup).
void PrintTo(const QString& value, std::ostream* os);
void PrintTo(const QVariant& value, std::ostream* os);

namespace kw::test {

// Every warning the engine reports while a harness lives fails the running test.
class QmlHarness {
 public:
  // `component` names a file of the program's QML module ("AppShell", "ActionButton"), or
  // is a full URL. `initial` properties are set before the component completes.
  explicit QmlHarness(const QString& component, const QVariantMap& initial = {},
                      QSize item_window_size = QSize(640, 480));
  ~QmlHarness();

  bool loaded() const { return root_ != nullptr; }
  QString errors() const { return errors_; }
  QObject* root() const { return root_; }
  QQuickWindow* window() const { return window_; }
  // The program's weak handle on the loaded root (for "AppShell").
  kw::ui::AppShell shell() const { return kw::ui::AppShell(root_.data()); }

  // Root properties, checked by name.
  void set(const char* name, const QVariant& value);
  QVariant get(const char* name) const;
  bool has(const char* name) const;

  // Any object of the tree by objectName (nullptr when none).
  QQuickItem* find(const QString& object_name) const;
  template <class T = QObject>
  T* find_object(const QString& object_name) const {
    return root_ ? root_->findChild<T*>(object_name) : nullptr;
  }

  // Mouse and key input, delivered to the window; events are processed before returning.
  void click(QQuickItem* item);
  void click_at(QPointF window_pos);
  void key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier);
  void type_text(const QString& text);

  // Processes the events that are due. A time in `ms` keeps doing so that long: only for a
  // deliberate quiet window that checks nothing happens; anything awaited is awaited with
  // wait_until (support/wait.h) or wait_in_place.
  void process_events(int ms = 0);

  // Waits until `item` has come to rest where a click can reach it: visible, not transparent,
  // wholly inside the window, and with the same place and opacity over several ticks of the
  // animation clock (an item that slides or fades in has finished). Fails the running test
  // naming the item otherwise.
  bool wait_in_place(QQuickItem* item);

  // Renders a frame; save_png writes it to the screenshot folder and returns the path.
  QImage grab();
  QString save_png(const QString& name);

 private:
  std::unique_ptr<QQmlApplicationEngine> engine_;
  QPointer<QObject> root_;
  QPointer<QQuickWindow> window_;
  std::unique_ptr<QQuickWindow> own_window_;
  QString errors_;
};

// While alive, a warning of the engine that contains one of `texts` is what the running test
// expects (a refused download, say): it is kept in seen() instead of failing the test. Every
// other warning still fails it.
class ExpectedEngineWarnings {
 public:
  explicit ExpectedEngineWarnings(QStringList texts);
  ~ExpectedEngineWarnings();
  ExpectedEngineWarnings(const ExpectedEngineWarnings&) = delete;
  ExpectedEngineWarnings& operator=(const ExpectedEngineWarnings&) = delete;

  QStringList seen() const { return seen_; }
  // True when the warning is expected; it is then kept.
  bool take(const QString& warning);

 private:
  QStringList texts_;
  QStringList seen_;
  ExpectedEngineWarnings* previous_;
};

// While alive, a name the window does not declare, used through kw::ui::AppShell, fails the
// running test (in place of the program's logged error).
class FailOnWindowNameError {
 public:
  FailOnWindowNameError();
  ~FailOnWindowNameError();
  FailOnWindowNameError(const FailOnWindowNameError&) = delete;
  FailOnWindowNameError& operator=(const FailOnWindowNameError&) = delete;

 private:
  kw::ui::NameErrorHandler previous_;
};

// Writes a QML file into the test's working folder and returns its URL, for fixtures that
// place components of the program's module (import Keepwell) into a scene of the test's own.
QString write_qml_fixture(const QString& file_name, const QString& qml_text);

}  // namespace kw::test
