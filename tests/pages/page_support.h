#pragma once
// Helpers shared by the page tests: finding items by objectName through the visual tree (rows
// made by repeaters and loaders included), reading texts, recording signals and building rows.

#include <QColor>
#include <QQuickItem>
#include <QSignalSpy>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <vector>

namespace kw::test {

// Every item under `root` (depth first, `root` included) whose objectName is `name`.
inline void collect_items(QQuickItem* root, const QString& name, std::vector<QQuickItem*>& out) {
  if (!root) return;
  if (root->objectName() == name) out.push_back(root);
  for (QQuickItem* child : root->childItems()) collect_items(child, name, out);
}

inline QQuickItem* find_item(QQuickItem* root, const QString& name) {
  std::vector<QQuickItem*> found;
  collect_items(root, name, found);
  return found.empty() ? nullptr : found.front();
}

inline std::vector<QQuickItem*> find_items(QQuickItem* root, const QString& name) {
  std::vector<QQuickItem*> found;
  collect_items(root, name, found);
  return found;
}

// Visible on screen: the item and all its ancestors are visible.
inline bool shown(QQuickItem* item) { return item && item->isVisible(); }

inline QString text_of(QQuickItem* item) {
  return item ? item->property("text").toString() : QString();
}

inline QString color_of(QObject* item, const char* prop = "color") {
  return item ? item->property(prop).value<QColor>().name(QColor::HexRgb).toUpper() : QString();
}

inline QVariantMap memory_row(const QString& id, const QString& title, const QString& meta = {},
                              const QString& summary = {}, const QString& tags = {},
                              const QString& icon = QStringLiteral("🏆")) {
  return QVariantMap{{"icon", icon},   {"item_id", id},    {"meta", meta},
                     {"summary", summary}, {"tag_text", tags}, {"title", title}};
}

}  // namespace kw::test
