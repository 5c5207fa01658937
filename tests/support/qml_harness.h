#pragma once
// Loads a QML component of the program into an offscreen window, sets properties, clicks,
// types and grabs frames to PNG files. Property access fails the test when the name does not
// exist (QObject::setProperty would silently make a dynamic property).

#include <QImage>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariant>
#include <QVariantMap>
#include <memory>

namespace kw::test {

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

  void process_events(int ms = 0);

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

}  // namespace kw::test
