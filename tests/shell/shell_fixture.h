#pragma once
// The root window loaded offscreen, with a log of the callbacks it raises (name, arguments and
// the active page at the moment of the call) and helpers to sample pixels of a grabbed frame.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QMetaObject>
#include <QQuickItem>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <string>
#include <vector>

#include "support/qml_harness.h"
#include "ui/app_shell/app_shell.h"

namespace kw::test {

struct RaisedCall {
  std::string name;
  QVariantList args;
  QString active_page;  // the root's active_page when the callback was raised
};

// Every public callback a handler can be registered for.
inline const std::vector<const char*>& public_callbacks() {
  static const std::vector<const char*> names = {
      "clear_activity",   "compose_source_selected", "send_message",      "close_memory_detail",
      "delete_memory",    "ask_delete_memory",       "save_memory_detail", "submit_feedback",
      "accept_inbox_item", "accept_all_inbox",       "reject_inbox_item", "select_inbox_item",
      "open_memory",      "submit_passphrase",       "exit_app",          "open_artifact",
      "reflect",          "update_intent",           "delete_all_memories", "delete_kind",
      "destroy_vault",    "export_memories",         "lock_vault",        "change_locale",
      "filter_memories",  "navigate",                "store_memory",      "toggle_share",
      "end_tour",         "tour_next",               "tour_prev",         "start_tour"};
  return names;
}

class ShellWindow {
 public:
  ShellWindow() : h("AppShell") {
    if (!h.loaded()) return;
    for (const char* name : public_callbacks()) {
      std::string n = name;
      bool ok = kw::ui::AppShell(h.root()).on(name, [this, n](const QVariantList& args) {
        calls.push_back({n, args, h.root()->property("active_page").toString()});
      });
      EXPECT_TRUE(ok) << "no callback " << n;
    }
  }

  // The shell of an unlocked vault on the given page.
  void unlock(const QString& page = "home") {
    h.set("vault_unlocked", true);
    h.set("active_page", page);
  }

  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& c : calls) out.push_back(c.name);
    return out;
  }

  // An item of the visual tree by objectName (repeated items included), or nullptr.
  QQuickItem* find(const QString& object_name) const {
    if (QQuickItem* item = h.find(object_name)) return item;
    return h.window() ? find_in(h.window()->contentItem(), object_name) : nullptr;
  }

  // The item that has the keyboard focus, or nullptr.
  QQuickItem* window_focus() const { return h.window() ? h.window()->activeFocusItem() : nullptr; }

  // The page item a slot currently holds, or nullptr.
  QQuickItem* page(const QString& id) const { return find("page_" + id); }

  // Raises a callback of an item (a page) as its own elements would.
  template <class... Args>
  static bool raise(QObject* item, const char* signal, Args... args) {
    return QMetaObject::invokeMethod(item, signal, Qt::DirectConnection, args...);
  }

  // Positioners lay their children out when a frame is prepared: render one so that
  // geometry read afterwards is final.
  void settle() { h.grab(); }

  QRectF scene_rect(QQuickItem* item) {
    settle();
    return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF();
  }

  // Clicks the centre of an item found by objectName; fails when it is missing.
  void click(const QString& object_name) {
    settle();
    QQuickItem* item = find(object_name);
    ASSERT_NE(item, nullptr) << object_name.toStdString();
    h.click(item);
  }

  QmlHarness h;
  std::vector<RaisedCall> calls;

 private:
  static QQuickItem* find_in(QQuickItem* item, const QString& object_name) {
    if (!item) return nullptr;
    if (item->objectName() == object_name) return item;
    for (QQuickItem* child : item->childItems())
      if (QQuickItem* found = find_in(child, object_name)) return found;
    return nullptr;
  }
};

inline bool same_color(const QColor& a, const QColor& b, int tolerance = 3) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

// Whether any pixel of the rectangle has (nearly) the colour: used for text colours, whose
// glyphs are anti-aliased.
inline bool has_color(const QImage& img, const QRect& rect, const QColor& color, int tolerance = 8) {
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x)
      if (same_color(img.pixelColor(x, y), color, tolerance)) return true;
  return false;
}

// Number of consecutive rows, from y, whose pixel at x has the colour.
inline int run_down(const QImage& img, int x, int y, const QColor& color) {
  int n = 0;
  while (y + n < img.height() && same_color(img.pixelColor(x, y + n), color)) ++n;
  return n;
}

}  // namespace kw::test

#define EXPECT_PIXEL(img, x, y, hex)                                                  \
  EXPECT_TRUE(::kw::test::same_color((img).pixelColor((x), (y)), QColor(hex)))        \
      << "pixel " << (x) << "," << (y) << " is "                                      \
      << (img).pixelColor((x), (y)).name().toStdString() << ", expected " << (hex)
