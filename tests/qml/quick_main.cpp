// Qt Quick Test runner for tests/qml/tst_*.qml, with the program's engine setup.
#include <QQmlEngine>
#include <QtQuickTest>

#include "ui/qml_engine.h"

class Setup : public QObject {
  Q_OBJECT
 public Q_SLOTS:
  void applicationAvailable() { kw::ui::pin_controls_style(); }
  void qmlEngineAvailable(QQmlEngine* engine) {
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
  }
};

QUICK_TEST_MAIN_WITH_SETUP(keepwell_quick, Setup)

#include "quick_main.moc"
