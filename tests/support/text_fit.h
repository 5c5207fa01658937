#pragma once
// Checks that the texts of a live window fit: every visible text lies inside its element, is no
// wider than its own width unless it elides (or wraps and stays within its height), and no two
// visible texts overlap. Works over whatever the window shows, rows of list views and loaded
// pages included; pass the root of the part of the window to check (an overlay's panel, a page).

#include <QQuickItem>
#include <QQuickWindow>
#include <QtQuickTest/quicktest.h>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace kw::test {

namespace text_fit_detail {

constexpr double kTolerance = 1.5;

struct PlacedText {
  QQuickItem* item;
  QRectF glyphs;  // scene coordinates, clipped by clipping ancestors
};

inline bool is_text(const QQuickItem* item) { return item->inherits("QQuickText"); }

// Text.ElideNone is Qt::ElideNone (3); the other modes elide.
inline bool elides(const QQuickItem* item) {
  return item->property("elide").toInt() != Qt::ElideNone;
}

inline double effective_opacity(const QQuickItem* item) {
  double opacity = 1.0;
  for (const QQuickItem* it = item; it; it = it->parentItem()) opacity *= it->opacity();
  return opacity;
}

inline QString describe(const QQuickItem* item) {
  QString text = item->property("text").toString();
  if (text.size() > 40) text = text.left(37) + QStringLiteral("...");
  QString name = item->objectName();
  for (const QQuickItem* it = item->parentItem(); name.isEmpty() && it; it = it->parentItem()) {
    if (!it->objectName().isEmpty()) name = QStringLiteral("in ") + it->objectName();
  }
  return QStringLiteral("\"%1\" (%2)").arg(text, name.isEmpty() ? QStringLiteral("unnamed") : name);
}

// Where the glyphs are painted, in the item's own coordinates.
inline QRectF glyph_rect(const QQuickItem* item) {
  const double width = item->width();
  const double height = item->height();
  double painted_w = item->property("contentWidth").toDouble();
  const double painted_h = item->property("contentHeight").toDouble();
  if (elides(item)) painted_w = std::min(painted_w, width);
  const int align = item->property("horizontalAlignment").toInt();
  double x = 0;
  if (align & Qt::AlignRight) x = width - painted_w;
  else if (align & Qt::AlignHCenter) x = (width - painted_w) / 2;
  const int valign = item->property("verticalAlignment").toInt();
  double y = 0;
  if (valign & Qt::AlignBottom) y = height - painted_h;
  else if (valign & Qt::AlignVCenter) y = (height - painted_h) / 2;
  return QRectF(x, y, painted_w, painted_h);
}

// The nearest ancestor with an area: the element a text belongs to.
inline QQuickItem* element_of(QQuickItem* item) {
  for (QQuickItem* it = item->parentItem(); it; it = it->parentItem()) {
    if (it->width() > 0 && it->height() > 0) return it;
  }
  return nullptr;
}

inline QRectF clipped(QQuickItem* item, QRectF scene_rect) {
  for (QQuickItem* it = item->parentItem(); it; it = it->parentItem()) {
    if (it->clip()) scene_rect &= it->mapRectToScene(QRectF(0, 0, it->width(), it->height()));
  }
  return scene_rect;
}

inline void collect(QQuickItem* item, std::vector<QQuickItem*>& out) {
  if (!item || !item->isVisible()) return;
  if (is_text(item)) out.push_back(item);
  for (QQuickItem* child : item->childItems()) collect(child, out);
}

inline std::vector<QQuickItem*> shown_texts(QQuickItem* root) {
  std::vector<QQuickItem*> all;
  collect(root, all);
  std::vector<QQuickItem*> shown;
  for (QQuickItem* item : all) {
    if (item->property("text").toString().trimmed().isEmpty()) continue;
    if (effective_opacity(item) < 0.01) continue;
    shown.push_back(item);
  }
  return shown;
}

}  // namespace text_fit_detail

// Every fault found under `root`, one readable line each; empty when all texts fit.
inline QStringList text_fit_faults(QQuickItem* root) {
  using namespace text_fit_detail;
  QStringList faults;
  // Positioners and layouts place their children when the window polishes: a text that just
  // changed (a language, a page opened) is measured where it finally stands.
  if (root && root->window() && !QQuickTest::qWaitForPolish(root->window())) {
    faults << QStringLiteral("the window's layout did not settle");
  }
  std::vector<PlacedText> placed;
  for (QQuickItem* item : shown_texts(root)) {
    const double width = item->width();
    const double height = item->height();
    const bool elided = elides(item);
    const bool wraps = item->property("wrapMode").toInt() != 0;
    const double implicit_w = item->implicitWidth();
    if (!elided && !wraps && implicit_w > width + kTolerance) {
      faults << QStringLiteral("%1 needs %2 px but its element is %3 px wide")
                    .arg(describe(item))
                    .arg(implicit_w, 0, 'f', 1)
                    .arg(width, 0, 'f', 1);
    }
    if (wraps && !elided && item->property("contentHeight").toDouble() > height + kTolerance) {
      faults << QStringLiteral("%1 wraps to %2 px but its element is %3 px high")
                    .arg(describe(item))
                    .arg(item->property("contentHeight").toDouble(), 0, 'f', 1)
                    .arg(height, 0, 'f', 1);
    }
    if (elided && width < 1.0) {
      faults << QStringLiteral("%1 is elided to nothing").arg(describe(item));
    }
    const QRectF scene = item->mapRectToScene(glyph_rect(item));
    const QRectF visible = clipped(item, scene);
    const bool in_sight = visible.width() > 0 && visible.height() > 0;
    QQuickItem* element = element_of(item);
    // A text scrolled out of a clipping view is not shown; an empty one has nothing to leave with.
    if (element && in_sight && !scene.isEmpty()) {
      const QRectF outer = element->mapRectToScene(QRectF(0, 0, element->width(), element->height()))
                               .adjusted(-kTolerance, -kTolerance, kTolerance, kTolerance);
      if (!outer.contains(scene)) {
        faults << QStringLiteral("%1 leaves its element %2 (text %3,%4 %5x%6; element %7,%8 %9x%10)")
                      .arg(describe(item), element->objectName().isEmpty()
                                               ? QString::fromUtf8(element->metaObject()->className())
                                               : element->objectName())
                      .arg(scene.x(), 0, 'f', 0).arg(scene.y(), 0, 'f', 0)
                      .arg(scene.width(), 0, 'f', 0).arg(scene.height(), 0, 'f', 0)
                      .arg(outer.x() + kTolerance, 0, 'f', 0).arg(outer.y() + kTolerance, 0, 'f', 0)
                      .arg(outer.width() - 2 * kTolerance, 0, 'f', 0)
                      .arg(outer.height() - 2 * kTolerance, 0, 'f', 0);
      }
    }
    if (in_sight) placed.push_back({item, visible});
  }
  for (size_t i = 0; i < placed.size(); ++i) {
    for (size_t j = i + 1; j < placed.size(); ++j) {
      const QRectF both = placed[i].glyphs & placed[j].glyphs;
      if (both.width() > kTolerance && both.height() > kTolerance) {
        faults << QStringLiteral("%1 overlaps %2").arg(describe(placed[i].item), describe(placed[j].item));
      }
    }
  }
  return faults;
}

// The visible texts under `root` that are cut short by eliding (for texts that must stay whole).
inline QStringList elided_texts(QQuickItem* root) {
  QStringList cut;
  for (QQuickItem* item : text_fit_detail::shown_texts(root)) {
    if (item->property("truncated").toBool()) cut << text_fit_detail::describe(item);
  }
  return cut;
}

}  // namespace kw::test
