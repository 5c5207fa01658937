// The window never fetches anything: whatever a component asks of the network (an image, a
// component, a request from script, an image inside rich text) is refused by the engine
// before any connection is made.

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

#include "support/qml_harness.h"
#include "support/wait.h"

namespace kw {
namespace {

// Counts the connections a loopback HTTP server receives; it never answers.
class LoopbackServer {
 public:
  LoopbackServer() {
    EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0)) << server_.errorString().toStdString();
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        ++connections_;
        socket->close();
        socket->deleteLater();
      }
    });
  }
  QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
  int connections() const { return connections_; }

 private:
  QTcpServer server_;
  int connections_ = 0;
};

QString remote_fixture(const LoopbackServer& server) {
  QString qml = QStringLiteral(R"(
import QtQuick
import Keepwell

Item {
    width: 400
    height: 300
    property int image_status: remote_image.status
    property int request_state: 0
    Image { id: remote_image; source: "BASE/logo.png" }
    Text { textFormat: Text.RichText; text: "<img src=\"BASE/rich.png\"> rich" }
    PlainLabel { text: "<img src=\"BASE/plain.png\"> <b>x</b>" }
    Loader { source: "BASE/Remote.qml" }
    Component.onCompleted: {
        var request = new XMLHttpRequest()
        request.onreadystatechange = function() { request_state = request.readyState }
        request.open("GET", "BASE/data.json")
        request.send()
    }
}
)");
  qml.replace(QStringLiteral("BASE"), server.base());
  return test::write_qml_fixture(QStringLiteral("RemoteBench.qml"), qml);
}

TEST(NetworkRefusal, TheWindowEngineSendsNoRequestToALoopbackServer) {
  LoopbackServer server;
  // Each refusal is reported as a warning of the engine: here that is the outcome wanted.
  test::ExpectedEngineWarnings refusals({QStringLiteral("Network access is disabled"),
                                         QStringLiteral("Remote.qml: Network error")});
  test::QmlHarness h(remote_fixture(server));
  ASSERT_TRUE(h.loaded());
  // Wait until the image and the script request have both been answered (refused)...
  test::wait_until(
      [&] { return h.get("image_status").toInt() == 3 && h.get("request_state").toInt() == 4; },
      "the image and the request to be refused");
  EXPECT_EQ(h.get("image_status").toInt(), 3);  // Image.Error
  EXPECT_EQ(h.get("request_state").toInt(), 4);  // XMLHttpRequest.DONE
  // ...and give any stray connection time to arrive: a quiet window on purpose, nothing may
  // happen in it.
  h.process_events(300);
  EXPECT_EQ(server.connections(), 0);
  // The image, the rich text's image and the component were each refused. The engine names
  // an item's type by its QML name or, once another engine has run in the process, by its
  // class name (QQuickImage).
  for (const char* refused : {"QML (QQuick)?Image: Network access is disabled",
                              "QML (QQuick)?Text: Network access is disabled",
                              "Remote\\.qml: Network error"}) {
    EXPECT_TRUE(refusals.seen().join('\n').contains(QRegularExpression(QString::fromUtf8(refused))))
        << refused << " in " << refusals.seen().join('\n').toStdString();
  }
}

TEST(NetworkRefusal, APlainEngineWouldHaveReachedTheServer) {
  // The same scene in an engine without the refusal does reach the server: the probe above
  // can see a request when one is made.
  LoopbackServer server;
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  QQmlComponent component(&engine, QUrl(remote_fixture(server)));
  std::unique_ptr<QObject> scene(component.create());
  ASSERT_NE(scene, nullptr) << component.errorString().toStdString();
  test::wait_until([&] { return server.connections() > 0; }, "a connection to the server");
  EXPECT_GT(server.connections(), 0);
}

}  // namespace
}  // namespace kw
