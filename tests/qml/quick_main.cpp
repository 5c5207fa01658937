// Qt Quick Test runner for tests/qml/tst_*.qml, with the program's engine setup.
#include <QQmlEngine>
#include <QQmlError>
#include <QTest>
#include <QtQuickTest>

#include "ui/qml_engine.h"

class Setup : public QObject {
  Q_OBJECT
 public Q_SLOTS:
  void applicationAvailable() { kw::ui::pin_controls_style(); }
  void qmlEngineAvailable(QQmlEngine* engine) {
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // A warning of the engine (a binding loop, a TypeError, an undefined name) fails the test
    // function that was running, naming the warning.
    QObject::connect(engine, &QQmlEngine::warnings, engine, [](const QList<QQmlError>& warnings) {
      for (const QQmlError& w : warnings) {
        const QByteArray text = "the QML engine reported a warning: " + w.toString().toUtf8();
        QTest::qFail(text.constData(), __FILE__, __LINE__);
      }
    });
  }
};

QUICK_TEST_MAIN_WITH_SETUP(keepwell_quick, Setup)

#include "quick_main.moc"
