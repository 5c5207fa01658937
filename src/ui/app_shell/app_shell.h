#pragma once
// The program's handle on the root window. It holds the window weakly: once the window is
// gone every call does nothing. Property names are checked: setting or reading a name the root
// does not declare fails loudly (a logged error; a test failure under tests), because
// QObject::setProperty would silently create a dynamic property instead.

#include <functional>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace kw::ui {

class AppShell {
 public:
  AppShell() = default;
  explicit AppShell(QObject* root);

  bool alive() const { return !root_.isNull(); }
  QObject* root() const { return root_.data(); }

  // Sets / reads one declared root property. Returns false (and reports) when the window is
  // gone or the name is not declared.
  bool set(const char* name, const QVariant& value) const;
  QVariant get(const char* name) const;
  QString get_text(const char* name) const;
  int get_int(const char* name) const;
  bool get_bool(const char* name) const;

  // Connects a root callback (a QML signal) to a handler. The handler receives the signal's
  // arguments as QVariants. Returns false (and reports) when no such signal exists.
  bool on(const char* signal, std::function<void(const QVariantList&)> handler) const;

 private:
  QPointer<QObject> root_;
};

// How a failed name check is reported; tests install a handler that fails the test.
using NameErrorHandler = std::function<void(const QString& message)>;
NameErrorHandler set_name_error_handler(NameErrorHandler handler);

}  // namespace kw::ui
