// The floor of the start-up benchmark: a bare process that loads the Qt modules the program
// loads (Widgets, Qml, Quick, Quick Controls) and shows an empty window of the program's size.
// Prints "frame <monotonic ns>" when its first frame has been drawn, then exits.
#include <time.h>

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QQuickStyle::setStyle(QStringLiteral("Basic"));
  QQmlApplicationEngine engine;
  engine.loadData(
      "import QtQuick\nimport QtQuick.Controls\n"
      "Window { width: 1240; height: 820; color: \"#0C0E14\"; visible: true }");
  auto* window = engine.rootObjects().isEmpty()
                     ? nullptr
                     : qobject_cast<QQuickWindow*>(engine.rootObjects().front());
  if (window == nullptr) return 1;
  bool shown = false;
  QObject::connect(window, &QQuickWindow::frameSwapped, window, [&shown, window] {
    if (shown) return;
    shown = true;
    struct timespec t {};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    std::printf("frame %lld\n", static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec);
    std::fflush(stdout);
    QTimer::singleShot(0, window, [window] { window->close(); });
  });
  return QApplication::exec();
}
