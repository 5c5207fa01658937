/*
 * Drives a QML component in a test: the constructor loads it through the program's engine, puts it
 * in a window it either is or is given, shows that window and waits until it is exposed. Later
 * calls read and write root properties, send mouse and key input to that window and grab frames,
 * and each input call processes events before returning. Engine warnings fail the test unless a
 * live ExpectedEngineWarnings accepts them. Those objects form a stack through one static pointer,
 * each keeping the one made before it, so they must end in the reverse order of their creation.
 */
#include "support/qml_harness.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlError>
#include <QTest>
#include <QVariantAnimation>
#include <utility>

#include "common/files.h"
#include "support/test_env.h"
#include "support/wait.h"
#include "ui/qml_engine.h"

void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

void PrintTo(const QVariant& value, std::ostream* os) {
  *os << value.typeName() << "(";
  // A value that converts to neither a string nor a list prints only its type name and empty
  // parentheses.
  if (value.canConvert<QString>()) {
    *os << value.toString().toStdString();
  } else if (value.canConvert<QVariantList>()) {
    *os << "list of " << value.toList().size();
  }
  *os << ")";
}

namespace kw::test {
namespace {

// A function-local static, so that the capture-less warning handler can reach the innermost live
// set of expected warnings; null when none is alive.
ExpectedEngineWarnings*& expected_warnings() {
  static ExpectedEngineWarnings* current = nullptr;
  return current;
}

}  // namespace

QmlHarness::QmlHarness(const QString& component, const QVariantMap& initial, QSize item_size) {
  engine_ = kw::ui::make_engine();
  // A warning of the engine (a binding loop, a TypeError, an undefined name) is a fault of the
  // window: it fails the running test, whenever it comes while the harness lives.
  QObject::connect(engine_.get(), &QQmlEngine::warnings, engine_.get(),
                   [](const QList<QQmlError>& warnings) {
                     for (const QQmlError& w : warnings) {
                       const QString text = w.toString();
                       // The innermost set, or any set outside it, may consume the warning; only a
                       // warning none of them expects fails the test.
                       if (expected_warnings() != nullptr && expected_warnings()->take(text)) continue;
                       ADD_FAILURE() << "the QML engine reported a warning: " << text.toStdString();
                     }
                   });
  QUrl url = component.contains(':') ? QUrl(component)
                                     : kw::ui::qml_url(component.toUtf8().constData());
  QQmlComponent comp(engine_.get(), url);
  QObject* obj = comp.isReady() ? comp.createWithInitialProperties(initial) : nullptr;
  if (!obj) {
    // root_ stays null, so loaded() is false and later calls that need the root or window do
    // nothing or fail the test.
    errors_ = comp.errorString();
    ADD_FAILURE() << "cannot load " << url.toString().toStdString() << ": "
                  << errors_.toStdString();
    return;
  }
  root_ = obj;
  // A root that is a plain QObject, neither window nor item, gets no window, so input and grab do
  // nothing for it.
  if (auto* w = qobject_cast<QQuickWindow*>(obj)) {
    window_ = w;
  } else if (auto* item = qobject_cast<QQuickItem*>(obj)) {
    own_window_ = std::make_unique<QQuickWindow>();
    own_window_->resize(item_size);
    own_window_->setColor(QColor("#0C0E14"));
    item->setParentItem(own_window_->contentItem());
    // With the window as its QObject parent, the item is deleted when own_window_ is destroyed.
    item->setParent(own_window_.get());
    window_ = own_window_.get();
  }
  if (window_) {
    window_->show();
    if (!QTest::qWaitForWindowExposed(window_.data(), kWaitMs)) ADD_FAILURE() << "window not exposed";
  }
  process_events();
}

QmlHarness::~QmlHarness() {
  // The root is deleted directly only when no owned window will take it down, and the QPointer
  // turns this into nothing if it is already gone; root and window go before the engine that
  // created them.
  if (root_ && !own_window_) delete root_.data();
  own_window_.reset();
  engine_.reset();
}

bool QmlHarness::has(const char* name) const {
  return root_ && root_->metaObject()->indexOfProperty(name) >= 0;
}

void QmlHarness::set(const char* name, const QVariant& value) {
  if (!has(name)) {
    ADD_FAILURE() << "no property '" << name << "' on the root";
    return;
  }
  root_->setProperty(name, value);
  process_events();
}

QVariant QmlHarness::get(const char* name) const {
  if (!has(name)) {
    ADD_FAILURE() << "no property '" << name << "' on the root";
    return {};
  }
  QVariant v = root_->property(name);
  // A property declared as var arrives as a QJSValue; converting it gives a plain QVariant that
  // test expectations can compare.
  if (v.userType() == qMetaTypeId<QJSValue>()) v = v.value<QJSValue>().toVariant();
  return v;
}

QQuickItem* QmlHarness::find(const QString& object_name) const {
  if (!root_) return nullptr;
  if (auto* it = root_->findChild<QQuickItem*>(object_name)) return it;
  // Falls back to the window's content item, whose QObject children are searched separately from
  // the root's.
  if (window_) return window_->contentItem()->findChild<QQuickItem*>(object_name);
  return nullptr;
}

void QmlHarness::click(QQuickItem* item) {
  if (!item) {
    ADD_FAILURE() << "click on a missing item";
    return;
  }
  // An item 100 by 40 placed at scene (10, 20) is clicked at (60, 40).
  QPointF center = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
  click_at(center);
}

void QmlHarness::click_at(QPointF pos) {
  if (!window_) return;
  QTest::mouseClick(window_.data(), Qt::LeftButton, Qt::NoModifier, pos.toPoint());
  process_events();
}

void QmlHarness::key(int key, Qt::KeyboardModifiers mods) {
  if (!window_) return;
  QTest::keyClick(window_.data(), static_cast<Qt::Key>(key), mods);
  process_events();
}

void QmlHarness::type_text(const QString& text) {
  if (!window_) return;
  for (QChar c : text) {
    // Key_unknown with the character as text lets any character be typed, including ones without a
    // key code of their own.
    QTest::sendKeyEvent(QTest::Click, window_.data(), Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
  process_events();
}

void QmlHarness::process_events(int ms) {
  QElapsedTimer t;
  t.start();
  do {
    // With ms at 0 the loop runs exactly once; each pass runs due events for at most 20 ms, then
    // deletes objects that deleteLater queued.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  } while (t.elapsed() < ms);
}

bool QmlHarness::wait_in_place(QQuickItem* item) {
  if (!item) {
    ADD_FAILURE() << "waiting for a missing item";
    return false;
  }
  // Animations move on the ticks of one clock, and a loaded machine may leave long gaps
  // between them: rest is counted in ticks, not in time. A probe animation of the same clock
  // counts them.
  constexpr int kStillTicks = 3;
  QVariantAnimation probe;
  probe.setStartValue(0.0);
  probe.setEndValue(1.0);
  // A day long, so the probe keeps ticking through any wait; it stops when it is destroyed on
  // return.
  probe.setDuration(24 * 60 * 60 * 1000);
  int ticks = 0;
  QObject::connect(&probe, &QVariantAnimation::valueChanged, [&ticks] { ++ticks; });
  probe.start();

  const QPointer<QQuickItem> watched(item);
  QRectF last_rect;
  qreal last_opacity = -1;
  int still_since = -1;  // the tick count when the place last changed
  const auto at_rest = [&] {
    if (!watched || !window_ || !watched->isVisible()) return false;
    qreal opacity = 1;
    for (QQuickItem* i = watched; i != nullptr; i = i->parentItem()) opacity *= i->opacity();
    const QRectF rect = watched->mapRectToScene(QRectF(0, 0, watched->width(), watched->height()));
    const QRectF window_rect(QPointF(0, 0), QSizeF(window_->size()));
    // Hidden, transparent, empty or leaving the window clears the count, so the rest must start
    // over.
    if (opacity <= 0 || rect.isEmpty() || !window_rect.contains(rect)) {
      still_since = -1;
      return false;
    }
    // Any move or fade restarts the count; a place first seen at tick 10 is at rest at tick 13 if
    // nothing changes.
    if (still_since < 0 || rect != last_rect || opacity != last_opacity) {
      last_rect = rect;
      last_opacity = opacity;
      still_since = ticks;
      return false;
    }
    return ticks - still_since >= kStillTicks;
  };
  return wait_until(at_rest, "'" + item->objectName().toStdString() +
                                 "' to come to rest inside the window");
}

QImage QmlHarness::grab() {
  if (!window_) return {};
  // Pending changes are applied before the frame is rendered.
  process_events();
  return window_->grabWindow();
}

QString QmlHarness::save_png(const QString& name) {
  QDir().mkpath(QStringLiteral(KW_SCREENSHOT_DIR));
  QString path = QStringLiteral(KW_SCREENSHOT_DIR "/") + name + QStringLiteral(".png");
  QImage img = grab();
  EXPECT_FALSE(img.isNull()) << "grab failed";
  EXPECT_TRUE(img.save(path)) << "cannot save " << path.toStdString();
  return path;
}

ExpectedEngineWarnings::ExpectedEngineWarnings(QStringList texts)
    : texts_(std::move(texts)), previous_(expected_warnings()) {
  // Becomes the innermost set; the constructor's initializer kept the outer one in previous_.
  expected_warnings() = this;
}

ExpectedEngineWarnings::~ExpectedEngineWarnings() { expected_warnings() = previous_; }

bool ExpectedEngineWarnings::take(const QString& warning) {
  for (const QString& t : texts_) {
    if (warning.contains(t)) {
      seen_ << warning;
      return true;
    }
  }
  // Unmatched warnings are passed outward, so an outer set can still accept them.
  return previous_ != nullptr && previous_->take(warning);
}

FailOnWindowNameError::FailOnWindowNameError() {
  // The program's handler in place is kept and restored on destruction, which lets these objects
  // nest.
  previous_ = kw::ui::set_name_error_handler(
      [](const QString& message) { ADD_FAILURE() << message.toStdString(); });
}

FailOnWindowNameError::~FailOnWindowNameError() {
  kw::ui::set_name_error_handler(std::move(previous_));
}

QString write_qml_fixture(const QString& file_name, const QString& qml_text) {
  const std::filesystem::path path = work_dir() / file_name.toStdString();
  const QByteArray bytes = qml_text.toUtf8();
  auto written = kw::write_file_atomic(path, std::string_view(bytes.constData(), bytes.size()));
  if (!written.ok()) ADD_FAILURE() << "cannot write " << path << ": " << written.error();
  // The URL is returned even when the write failed; the test has already been marked failed.
  return QUrl::fromLocalFile(QString::fromStdString(path.string())).toString();
}

}  // namespace kw::test
