#include "ui/qml_engine.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QQmlNetworkAccessManagerFactory>
#include <QQuickStyle>
#include <QTimer>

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
    // Resources compiled into the program stay reachable; nothing else is.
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

void pin_controls_style() { QQuickStyle::setStyle(QStringLiteral("Basic")); }

std::unique_ptr<QQmlApplicationEngine> make_engine() {
  pin_controls_style();
  auto engine = std::make_unique<QQmlApplicationEngine>();
  engine->setNetworkAccessManagerFactory(new RefusingFactory);
  return engine;
}

}  // namespace kw::ui
