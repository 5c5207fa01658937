#include "ui/qml_engine.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QQmlNetworkAccessManagerFactory>
#include <QQuickStyle>
#include <QTimer>

#include "common/log.h"

namespace kw::ui {
namespace {

// A reply that fails at once, without touching the network.
class RefusedReply final : public QNetworkReply {
 public:
  RefusedReply(QObject* parent, const QNetworkRequest& req, QNetworkAccessManager::Operation op)
      : QNetworkReply(parent) {
    setRequest(req);
    setUrl(req.url());
    setOperation(op);
    open(QIODevice::ReadOnly);
    setError(QNetworkReply::ProtocolUnknownError, QStringLiteral("Network access is disabled"));
    setFinished(true);
    QTimer::singleShot(0, this, [this] {
      Q_EMIT errorOccurred(QNetworkReply::ProtocolUnknownError);
      Q_EMIT finished();
    });
  }
  void abort() override {}
  qint64 bytesAvailable() const override { return 0; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
};

class RefusingManager final : public QNetworkAccessManager {
 public:
  using QNetworkAccessManager::QNetworkAccessManager;

 protected:
  QNetworkReply* createRequest(Operation op, const QNetworkRequest& req,
                               QIODevice*) override {
    // Compiled-in resources and local files never come this way; everything that does is
    // refused before any connection is made.
    kw::log::debug("keepwell::ui", "Refused a network request from the window",
                   {{"scheme", req.url().scheme().toStdString()}});
    return new RefusedReply(this, req, op);
  }
};

class RefusingFactory final : public QQmlNetworkAccessManagerFactory {
 public:
  QNetworkAccessManager* create(QObject* parent) override { return new RefusingManager(parent); }
};

}  // namespace

QUrl qml_url(const char* component) {
  return QUrl(QStringLiteral("qrc:/qt/qml/Keepwell/%1.qml").arg(QString::fromUtf8(component)));
}

void pin_controls_style() {
  // The style can only be chosen before the first engine loads QML; later calls change nothing.
  static const bool pinned = [] {
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    return true;
  }();
  (void)pinned;
}

std::unique_ptr<QQmlApplicationEngine> make_engine() {
  pin_controls_style();
  auto engine = std::make_unique<QQmlApplicationEngine>();
  // The engine does not own its factory; one stateless factory serves every engine.
  static RefusingFactory factory;
  engine->setNetworkAccessManagerFactory(&factory);
  // Components loaded from outside the module (test fixtures) import it by name.
  engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
  return engine;
}

}  // namespace kw::ui
