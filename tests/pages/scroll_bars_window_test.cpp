// The vertical scroll bars of the program's window over a real vault, with the callbacks
// registered as the application registers them: a bar with nothing to scroll takes no click (an
// invisible bar along a view's right edge would swallow the clicks on the last pixels of a row),
// and a bar that is needed shows and scrolls its view by the mouse.

#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/runtime_controller.h"
#include "app_shell/memories_test_vault.h"
#include "common/files.h"
#include "pages/page_support.h"
#include "pages/vault_window.h"
#include "ui/app_shell/controller.h"
#include "ui/app_shell/refresh.h"
#include "vault/inbox.h"
#include "vault/memory_store.h"
#include "vault/sharing.h"

namespace kw::test {
namespace {

// Every vertical scroll bar of the window under `root`.
void collect_vertical_bars(QQuickItem* root, std::vector<QQuickItem*>& out) {
  if (!root) return;
  if (root->inherits("QQuickScrollBar") && root->property("orientation").toInt() == Qt::Vertical) {
    out.push_back(root);
  }
  for (QQuickItem* child : root->childItems()) collect_vertical_bars(child, out);
}

// A name for a bar in failure messages: its own, or that of the nearest named ancestor.
std::string bar_name(QQuickItem* bar) {
  for (QQuickItem* item = bar; item; item = item->parentItem()) {
    if (!item->objectName().isEmpty()) return item->objectName().toStdString();
  }
  return "?";
}

// What keeps a needed bar from being seen where it stands, or an empty text when it is drawn:
// the bar and its handle are shown and opaque, and the frame shows the handle in place of what
// lies just left of the bar.
std::string bar_not_drawn(QQuickItem* bar, const QImage& frame) {
  if (!bar->isVisible()) return "the bar is hidden";
  auto* handle = bar->property("contentItem").value<QQuickItem*>();
  if (!handle) return "the bar has no handle";
  if (!handle->isVisible() || handle->opacity() < 0.5) {
    return "the handle is not shown (opacity " + std::to_string(handle->opacity()) + ")";
  }
  const qreal dpr = frame.devicePixelRatio();
  const QRectF bar_rect = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()));
  const QRectF handle_rect = handle->mapRectToScene(QRectF(0, 0, handle->width(), handle->height()));
  if (handle_rect.height() < 8) return "the handle is too short to see";
  const QPoint on_handle = (handle_rect.center() * dpr).toPoint();
  const QPoint beside(static_cast<int>((bar_rect.left() - 3) * dpr), on_handle.y());
  const QColor a = frame.pixelColor(on_handle);
  const QColor b = frame.pixelColor(beside);
  const int contrast = std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
  if (contrast < 90) {
    return "the frame shows no handle: " + a.name().toStdString() + " on the handle, " + b.name().toStdString() +
           " beside the bar";
  }
  return {};
}

// The rightmost point of an item's row of pixels at half its height, in window coordinates.
QPoint right_edge_point(QQuickItem* item) {
  const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
  return QPoint(static_cast<int>(std::ceil(r.right())) - 1, static_cast<int>(r.center().y()));
}

class ScrollBarsWindow : public VaultWindowTest {
 protected:
  void SetUp() override {
    VaultWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ui::register_shell_callbacks(shell_, context_, app::RuntimeController::create());
  }

  // `count` memories, the newest first in the list, and the memories page showing them.
  void open_memories_with(int count) {
    for (int i = 0; i < count; ++i) {
      const std::string n = std::to_string(i);
      ASSERT_TRUE(vault::save_memory(sample_memory("mem_" + n, vault::MemoryKind::Achievement, "Memory " + n,
                                                   "2026-03-01T10:00:" + std::string(i < 10 ? "0" : "") + n +
                                                       "+00:00"))
                      .ok());
    }
    open("memories");
    w_.settle();
  }

  // The list panel's vertical bar, checked to be there for the mouse exactly when `needed`;
  // null when the panel has not exactly one.
  QQuickItem* panel_bar(bool needed) {
    std::vector<QQuickItem*> bars;
    collect_vertical_bars(w_.find("memory_list_panel"), bars);
    if (bars.size() != 1) return nullptr;
    EXPECT_EQ(bars.front()->property("size").toReal() < 1.0, needed);
    EXPECT_EQ(bars.front()->isVisible(), needed);
    return bars.front();
  }

  // Checks every vertical bar of a shown view in the window as it stands, with no hover and no
  // scroll: a bar is there exactly while its view has more than it shows, and then it is drawn.
  // Adds the names of the bars met to `seen` and of the needed ones to `needed`.
  void check_bars(const std::string& where, std::vector<std::string>& seen, std::vector<std::string>& needed) {
    w_.settle();
    const QImage frame = w_.h.grab();
    std::vector<QQuickItem*> bars;
    collect_vertical_bars(w_.h.window()->contentItem(), bars);
    for (QQuickItem* bar : bars) {
      QQuickItem* view = bar->parentItem();
      if (!view || !view->isVisible() || view->height() <= 0) continue;
      const bool is_needed = bar->property("size").toReal() < 1.0;
      EXPECT_EQ(bar->isVisible(), is_needed) << where << ": " << bar_name(bar);
      if (is_needed) {
        // Beneath the modal overlay a bar is dimmed with its view: only its showing is checked.
        if (bar->isEnabled()) {
          EXPECT_EQ(bar_not_drawn(bar, frame), "") << where << ": " << bar_name(bar);
        }
        needed.push_back(bar_name(bar));
      }
      seen.push_back(bar_name(bar));
    }
  }
};

bool has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST_F(ScrollBarsWindow, TheRightmostPixelOfTheOnlyMemoryRowOpensIt) {
  open_memories_with(1);
  ASSERT_NE(panel_bar(false), nullptr);
  QQuickItem* row = w_.find("memory_row_0");
  ASSERT_NE(row, nullptr);
  w_.h.save_png("scroll_bars_memories_one_row");

  // The row's middle and its last pixel column open the same memory.
  const QRectF row_rect = w_.scene_rect(row);
  const QPoint points[] = {row_rect.center().toPoint(), right_edge_point(row)};
  for (const QPoint& p : points) {
    SCOPED_TRACE(p.x());
    ASSERT_TRUE(row_rect.contains(p));
    w_.h.click_at(p);
    QTRY_VERIFY_WITH_TIMEOUT(w_.h.get("detail_open").toBool(), 20000);
    EXPECT_EQ(w_.h.get("detail_title").toString(), "Memory 0");
    w_.click("detail_close_button");
    QTRY_VERIFY_WITH_TIMEOUT(!w_.h.get("detail_open").toBool(), 20000);
  }
}

TEST_F(ScrollBarsWindow, ALongListShowsItsBarAndTheBarScrollsIt) {
  open_memories_with(30);
  QQuickItem* bar = panel_bar(true);
  ASSERT_NE(bar, nullptr);
  QQuickItem* list = w_.find("memory_list_view");
  ASSERT_NE(list, nullptr);
  auto content_y = [&] { return list->property("contentY").toReal() - list->property("originY").toReal(); };
  ASSERT_EQ(content_y(), 0);

  // The bar lies over the rows' right edge.
  const QRectF bar_rect = w_.scene_rect(bar);
  EXPECT_EQ(bar_rect.right(), w_.scene_rect(w_.find("memory_row_0")).right());

  // A click on the track below the handle scrolls down.
  w_.h.click_at(QPointF(bar_rect.center().x(), bar_rect.bottom() - 3));
  QTRY_VERIFY_WITH_TIMEOUT(content_y() > 0, 20000);
  const qreal after_click = content_y();

  // Dragging the handle back to the top scrolls up.
  auto* handle = bar->property("contentItem").value<QQuickItem*>();
  ASSERT_NE(handle, nullptr);
  const QPoint from = w_.scene_rect(handle).center().toPoint();
  const QPoint to(from.x(), static_cast<int>(bar_rect.top()));
  QTest::mousePress(w_.h.window(), Qt::LeftButton, Qt::NoModifier, from);
  // Held, the bar shows its handle.
  QTRY_VERIFY_WITH_TIMEOUT(bar->property("pressed").toBool(), 20000);
  w_.h.save_png("scroll_bars_memories_long_list");
  for (int y = from.y(); y >= to.y(); y -= 10) QTest::mouseMove(w_.h.window(), QPoint(from.x(), y));
  QTest::mouseMove(w_.h.window(), to);
  QTest::mouseRelease(w_.h.window(), Qt::LeftButton, Qt::NoModifier, to);
  QTRY_VERIFY_WITH_TIMEOUT(content_y() < after_click, 20000);
  EXPECT_EQ(w_.h.get("detail_open").toBool(), false);
}

// Over every page, tab and the detail overlay, with one of each kind of row: a vertical bar is
// there for the mouse exactly while its view has more than it shows.
TEST_F(ScrollBarsWindow, EveryViewKeepsItsBarOnlyWhileItHasSomethingToScroll) {
  ASSERT_TRUE(vault::ensure_inbox_dir().ok());
  const json item = {{"id", "item-1"},          {"source_app", "Tidemark"},
                     {"title", "Quarterly review"}, {"kind", "evidence"},
                     {"content", "Looks good"},  {"tags", json::array()},
                     {"published_at", "2026-03-03T10:00:00+00:00"}};
  ASSERT_TRUE(write_file_atomic(vault::inbox_dir() / "item-1.json", item.dump()).ok());
  open_memories_with(1);
  vault::ShareRule rule;
  rule.memory_id = "mem_0";
  rule.updated_at = "2026-03-03T10:00:00+00:00";
  ASSERT_TRUE(vault::save_share_rules({rule}).ok());

  struct Case {
    const char* page;
    const char* tab_property;  // a root property that picks the page's tab, or null
    const char* tab;
  };
  const Case cases[] = {
      {"home", nullptr, nullptr},           {"memories", nullptr, nullptr},
      {"record", nullptr, nullptr},         {"evidence", nullptr, nullptr},
      {"sharing", nullptr, nullptr},        {"activity", nullptr, nullptr},
      {"settings", nullptr, nullptr},       {"remove_me", nullptr, nullptr},
      {"feedback", nullptr, nullptr},       {"inbox", "inbox_tab", "inbound"},
      {"inbox", "inbox_tab", "outbound"},   {"inbox", "inbox_tab", "compose"},
      {"about", "about_active_tab", "support"}, {"about", "about_active_tab", "principles"},
      {"about", "about_active_tab", "manifest"}, {"about", "about_active_tab", "connections"},
  };
  std::vector<std::string> seen;
  std::vector<std::string> needed;
  for (const Case& c : cases) {
    w_.h.set("active_page", c.page);
    if (c.tab_property) w_.h.set(c.tab_property, c.tab);
    ui::refresh_shell(shell_);
    check_bars(std::string(c.page) + (c.tab ? std::string("/") + c.tab : ""), seen, needed);
  }
  // The detail overlay over the memories page.
  w_.h.set("active_page", "memories");
  ui::refresh_shell(shell_);
  w_.click("memory_row_0");
  QTRY_VERIFY_WITH_TIMEOUT(w_.h.get("detail_open").toBool(), 20000);
  check_bars("detail", seen, needed);

  // The walk met the bars of the lists and views on these pages.
  for (const char* name : {"memory_list_panel", "memories_scroll", "record_scroll_bar", "activity_scroll_bar",
                           "sharing_rules_scroll_bar", "settings_scroll", "remove_me_scroll", "inbound_scroll_bar",
                           "compose_scroll_bar", "detail_scroll"}) {
    EXPECT_TRUE(has(seen, name)) << name;
  }
  // One short list and one short memory need no bar.
  EXPECT_FALSE(has(needed, "memory_list_panel"));
  EXPECT_FALSE(has(needed, "detail_scroll"));
}

// A page, a list and the detail overlay whose content is taller than the view: each bar is
// drawn from the start, before any hover or scroll.
TEST_F(ScrollBarsWindow, ANeededBarIsDrawnWithoutHoverOrScroll) {
  std::string long_text;
  for (int i = 0; i < 80; ++i) long_text += "Line " + std::to_string(i) + " of a long story.\n";
  ASSERT_TRUE(vault::save_memory(sample_memory("mem_long", vault::MemoryKind::Reflection, "A long memory",
                                               "2026-04-01T10:00:00+00:00", json::object({{"description", long_text}})))
                  .ok());
  open_memories_with(40);

  struct Case {
    const char* where;
    const char* page;
    const char* bar;  // the name of the bar that must be drawn
  };
  const Case cases[] = {
      {"the memory list", "memories", "memory_list_panel"},
      {"the settings page", "settings", "settings_scroll"},
      {"the detail overlay", "memories", "detail_scroll"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    w_.h.set("active_page", c.page);
    ui::refresh_shell(shell_);
    if (std::string(c.bar) == "detail_scroll") {
      // The newest memory is the long one, first in the list.
      w_.click("memory_row_0");
      QTRY_VERIFY_WITH_TIMEOUT(w_.h.get("detail_open").toBool(), 20000);
      ASSERT_EQ(w_.h.get("detail_title").toString(), "A long memory");
    }
    std::vector<std::string> seen;
    std::vector<std::string> needed;
    check_bars(c.where, seen, needed);
    EXPECT_TRUE(has(needed, c.bar)) << c.bar;
    w_.h.save_png(QStringLiteral("scroll_bars_drawn_%1").arg(QString::fromUtf8(c.bar)));
  }
}

}  // namespace
}  // namespace kw::test
