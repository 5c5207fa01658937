#pragma once
// The QML engine every window of the program (and every window test) uses.

#include <memory>

#include <QQmlApplicationEngine>
#include <QUrl>

namespace kw::ui {

// The URL of a component of the program's QML module ("AppShell" gives
// qrc:/qt/qml/Keepwell/AppShell.qml).
QUrl qml_url(const char* component);

// An engine whose network access refuses every request, so text from the inbox or a file never
// fetches anything, with the Controls style pinned.
std::unique_ptr<QQmlApplicationEngine> make_engine();

// Pins the Controls style; call before the first engine is created.
void pin_controls_style();

}  // namespace kw::ui
