#include "ui/app_shell/app_shell.h"

#include <utility>

#include <QJSValue>
#include <QMetaMethod>
#include <QMetaProperty>

#include "common/log.h"

namespace kw::ui {
namespace {

constexpr std::string_view kTarget = "keepwell::ui::app_shell";

NameErrorHandler& name_error_slot() {
  static NameErrorHandler handler;
  return handler;
}

void report(const QString& message) {
  if (name_error_slot()) {
    name_error_slot()(message);
  } else {
    kw::log::error(kTarget, message.toStdString());
  }
}

QVariant plain(QVariant value) {
  if (value.metaType() == QMetaType::fromType<QJSValue>()) return value.value<QJSValue>().toVariant();
  return value;
}

// Receives one root callback and hands its arguments to a handler. One slot per argument
// shape the window's callbacks use; it lives as a child of the window.
class CallbackRelay final : public QObject {
  Q_OBJECT
 public:
  CallbackRelay(QObject* window, std::function<void(const QVariantList&)> handler)
      : QObject(window), handler_(std::move(handler)) {}

 public Q_SLOTS:
  void fire() { call({}); }
  void fire_text(const QString& a) { call({a}); }
  void fire_int(int a) { call({a}); }
  void fire_bool(bool a) { call({a}); }
  void fire_real(double a) { call({a}); }
  void fire_variant(const QVariant& a) { call({plain(a)}); }

 private:
  void call(const QVariantList& args) {
    // The handler may close the window, which deletes this relay: run a copy.
    auto handler = handler_;
    handler(args);
  }

  std::function<void(const QVariantList&)> handler_;
};

// The last list the program wrote to one list property of the window. Writing an equal list
// again changes nothing: the window keeps the rows it built (a list property set anew rebuilds
// every delegate even when nothing in it changed). Any write to the property, ours or the
// window's own, goes through its change signal and makes the memo forget.
class ListMemo final : public QObject {
  Q_OBJECT
 public:
  ListMemo(QObject* window, const char* property) : QObject(window) {
    setObjectName(QString::fromUtf8(property));
  }

  bool holds(const QVariantList& list) const { return valid_ && last_ == list; }
  bool made_from(const QString& source) const { return valid_ && has_source_ && source_ == source; }
  void remember(const QVariantList& list) {
    last_ = list;
    valid_ = true;
  }
  // What the remembered list was made from (set_list_from).
  void remember_source(const QString& source) {
    source_ = source;
    has_source_ = valid_;
  }

 public Q_SLOTS:
  void forget() {
    valid_ = false;
    last_.clear();
    has_source_ = false;
    source_.clear();
  }

 private:
  bool valid_ = false;
  QVariantList last_;
  bool has_source_ = false;
  QString source_;
};

// The memo of a list property, made (and tied to the property's change signal) on first use;
// nullptr when the property has no change signal to watch.
ListMemo* list_memo(QObject* root, const QMetaProperty& property) {
  const char* name = property.name();
  if (auto* memo = root->findChild<ListMemo*>(QString::fromUtf8(name), Qt::FindDirectChildrenOnly)) {
    return memo;
  }
  if (!property.hasNotifySignal()) return nullptr;
  auto* memo = new ListMemo(root, name);
  const QMetaMethod forget = memo->metaObject()->method(memo->metaObject()->indexOfSlot("forget()"));
  if (!QObject::connect(root, property.notifySignal(), memo, forget)) {
    delete memo;
    return nullptr;
  }
  return memo;
}

const char* relay_slot_for(const QMetaMethod& signal) {
  if (signal.parameterCount() == 0) return "fire()";
  if (signal.parameterCount() != 1) return nullptr;
  const QMetaType type = signal.parameterMetaType(0);
  if (type == QMetaType::fromType<QString>()) return "fire_text(QString)";
  if (type == QMetaType::fromType<int>()) return "fire_int(int)";
  if (type == QMetaType::fromType<bool>()) return "fire_bool(bool)";
  if (type == QMetaType::fromType<double>()) return "fire_real(double)";
  if (type == QMetaType::fromType<QVariant>()) return "fire_variant(QVariant)";
  return nullptr;
}

}  // namespace

AppShell::AppShell(QObject* root) : root_(root) {}

bool AppShell::set(const char* name, const QVariant& value) const {
  QObject* root = root_.data();
  if (!root) return false;
  const QMetaObject* meta = root->metaObject();
  const int index = meta->indexOfProperty(name);
  if (index < 0) {
    report(QStringLiteral("The window has no property '%1'").arg(QString::fromUtf8(name)));
    return false;
  }
  QMetaProperty property = meta->property(index);
  ListMemo* memo = nullptr;
  if (value.metaType() == QMetaType::fromType<QVariantList>() && property.isWritable()) {
    memo = list_memo(root, property);
    if (memo && memo->holds(value.toList())) return true;
  }
  if (!property.isWritable() || !property.write(root, value)) {
    report(QStringLiteral("The window's property '%1' does not take a value of type %2")
               .arg(QString::fromUtf8(name), QString::fromUtf8(value.typeName())));
    return false;
  }
  // After the write: the write itself raised the change signal that makes the memo forget.
  if (memo) memo->remember(value.toList());
  return true;
}

void AppShell::set_list_from(const char* name, const QString& source,
                             const std::function<QVariantList()>& build) const {
  QObject* root = root_.data();
  if (!root) return;
  const QMetaObject* meta = root->metaObject();
  const int index = meta->indexOfProperty(name);
  ListMemo* memo = nullptr;
  if (index >= 0 && meta->property(index).isWritable()) {
    memo = list_memo(root, meta->property(index));
    if (memo && memo->made_from(source)) return;
  }
  // set reports a name the window does not declare.
  if (set(name, build()) && memo) memo->remember_source(source);
}

QVariant AppShell::get(const char* name) const {
  QObject* root = root_.data();
  if (!root) return {};
  const QMetaObject* meta = root->metaObject();
  const int index = meta->indexOfProperty(name);
  if (index < 0) {
    report(QStringLiteral("The window has no property '%1'").arg(QString::fromUtf8(name)));
    return {};
  }
  return plain(meta->property(index).read(root));
}

QString AppShell::get_text(const char* name) const { return get(name).toString(); }
int AppShell::get_int(const char* name) const { return get(name).toInt(); }
bool AppShell::get_bool(const char* name) const { return get(name).toBool(); }

bool AppShell::on(const char* signal, std::function<void(const QVariantList&)> handler) const {
  QObject* root = root_.data();
  if (!root) return false;
  const QMetaObject* meta = root->metaObject();
  QMetaMethod found;
  for (int i = 0; i < meta->methodCount(); ++i) {
    QMetaMethod method = meta->method(i);
    if (method.methodType() == QMetaMethod::Signal && method.name() == signal) {
      found = method;
      break;
    }
  }
  if (!found.isValid()) {
    report(QStringLiteral("The window has no callback '%1'").arg(QString::fromUtf8(signal)));
    return false;
  }
  const char* slot = relay_slot_for(found);
  if (!slot) {
    report(QStringLiteral("The window's callback '%1' has arguments no handler can take")
               .arg(QString::fromUtf8(signal)));
    return false;
  }
  auto* relay = new CallbackRelay(root, std::move(handler));
  QMetaMethod receiver = relay->metaObject()->method(relay->metaObject()->indexOfSlot(slot));
  if (!QObject::connect(root, found, relay, receiver)) {
    delete relay;
    report(QStringLiteral("Cannot connect the window's callback '%1'").arg(QString::fromUtf8(signal)));
    return false;
  }
  return true;
}

QString property_name_for_key(std::string_view key) {
  if (key.starts_with("ui.")) key.remove_prefix(3);
  QString name = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
  name.replace(QLatin1Char('.'), QLatin1Char('_'));
  return name;
}

NameErrorHandler set_name_error_handler(NameErrorHandler handler) {
  NameErrorHandler old = std::move(name_error_slot());
  name_error_slot() = std::move(handler);
  return old;
}

}  // namespace kw::ui

#include "app_shell.moc"
