// The dashboard page on its own: what it shows for the values it is given, and which signal
// each click raises.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "pages/page_support.h"
#include "support/qml_harness.h"

namespace kw::test {
namespace {

// Starting properties for the dashboard harness: the page size matches the 960 by 685 window,
// every label has its text and every counter is "0". No recent_memories entry is given, so the
// first test sees the empty-state card.
QVariantMap dashboard_texts() {
  return QVariantMap{
      {"available_height", 685},
      {"content_width", 960},
      {"owner_name", "Ada Lovelace"},
      {"vault_info", "ID: 1234abcd...  -  Created: 2026-03-04T10:00:00+00:00"},
      {"lock_label", "Lock"},
      {"inbox_detail", "Review them before they enter the vault"},
      {"kind_achievement", "Achievement"},
      {"kind_evidence", "Evidence"},
      {"kind_reflection", "Reflection"},
      {"kind_aspiration", "Aspiration"},
      {"kind_snapshot", "Snapshot"},
      {"kind_connection", "Connection"},
      {"vault_header", "Your Vault"},
      {"stat_total", "0"},
      {"stat_achievement", "0"},
      {"stat_evidence", "0"},
      {"stat_reflection", "0"},
      {"stat_aspiration", "0"},
      {"stat_snapshot", "0"},
      {"stat_connection", "0"},
      {"recent_activity_title", "Recent Memories"},
      {"recent_activity_empty", "No memories yet. Add your first one from the Memories page."},
      {"view_all_label", "View all memories →"},
      {"quick_actions_title", "Quick Actions"},
      {"quick_memories_label", "📦 Memories"},
      {"quick_profile_label", "👤 Story"},
      {"quick_activity_label", "📋 Activity"},
      {"quick_settings_label", "⚙ Settings"},
  };
}

// The harness root is the page itself. The cast yields null if the root is not a QQuickItem, and
// every find_item call below searches from that pointer.
QQuickItem* page_item(QmlHarness& h) { return qobject_cast<QQuickItem*>(h.root()); }

// Checks the empty page first, then writes each counter and reads it back from its card. Last, it
// empties both parts of the title.
TEST(DashboardPage, ShowsCountersTitleAndEmptyState) {
  QmlHarness h("DashboardScreen", dashboard_texts(), QSize(960, 685));
  ASSERT_TRUE(h.loaded());
  QQuickItem* page = page_item(h);

  // The title joins the header text and the total in parentheses, so "Your Vault" and "0" give
  // "Your Vault (0)". The visible text item must show the same string as the property.
  EXPECT_EQ(h.get("vault_title").toString(), "Your Vault (0)");
  EXPECT_EQ(text_of(find_item(page, "vault_title_text")), "Your Vault (0)");
  EXPECT_TRUE(shown(find_item(page, "recent_empty_card")));
  EXPECT_EQ(find_item(page, "recent_empty_card")->property("icon").toString(), "📂");
  EXPECT_EQ(find_item(page, "recent_empty_card")->property("body").toString(),
            "No memories yet. Add your first one from the Memories page.");
  // No inbox_alert text is set in dashboard_texts, so the alert must be hidden.
  EXPECT_FALSE(shown(find_item(page, "inbox_alert")));
  h.save_png("dashboard_page_empty");

  // Every counter card shows its icon, count and label in the fixed order.
  struct Card {
    const char* name;
    const char* icon;
    const char* stat;
    const char* label;
  };
  // The order of this array is the layout order. The loops below and the row checks further down
  // depend on it: the first three cards form the top row, the last three the bottom row.
  const Card cards[] = {{"stat_card_achievement", "🏆", "stat_achievement", "Achievement"},
                        {"stat_card_evidence", "📎", "stat_evidence", "Evidence"},
                        {"stat_card_reflection", "💭", "stat_reflection", "Reflection"},
                        {"stat_card_aspiration", "🎯", "stat_aspiration", "Aspiration"},
                        {"stat_card_snapshot", "🪞", "stat_snapshot", "Snapshot"},
                        {"stat_card_connection", "🔗", "stat_connection", "Connection"}};
  int n = 1;
  // Writes "1" to "6" into the six stat properties, so achievement gets "1" and connection gets
  // "6". The total is set separately; 21 is 1+2+3+4+5+6.
  for (const Card& c : cards) h.set(c.stat, QString::number(n++));
  h.set("stat_total", "21");
  // Restarts the counter so the loop expects the same numbers in the same card order.
  n = 1;
  for (const Card& c : cards) {
    QQuickItem* card = find_item(page, c.name);
    // A missing card stops the test here instead of reading properties through null. The streamed
    // name tells which card was missing.
    ASSERT_NE(card, nullptr) << c.name;
    EXPECT_EQ(card->property("icon").toString(), QString::fromUtf8(c.icon)) << c.name;
    EXPECT_EQ(card->property("count").toString(), QString::number(n++)) << c.name;
    EXPECT_EQ(card->property("label").toString(), c.label) << c.name;
  }
  // Two rows of three, the first row above the second.
  EXPECT_LT(find_item(page, "stat_card_achievement")->y(),
            find_item(page, "stat_card_aspiration")->y());
  // Achievement (first) and reflection (third) share a y, and aspiration (fourth) sits lower.
  // Together these pin a grid of three columns and two rows.
  EXPECT_EQ(find_item(page, "stat_card_achievement")->y(),
            find_item(page, "stat_card_reflection")->y());
  // The title follows stat_total: "Your Vault" with "21".
  EXPECT_EQ(text_of(find_item(page, "vault_title_text")), "Your Vault (21)");

  // With both parts empty the title still reads " ()".
  h.set("vault_header", "");
  // With both parts empty the format still yields a space and the parentheses, " ()", and the text
  // item stays visible rather than being hidden.
  h.set("stat_total", "");
  EXPECT_EQ(text_of(find_item(page, "vault_title_text")), " ()");
  EXPECT_TRUE(shown(find_item(page, "vault_title_text")));
}

// Feeds three recent rows and checks that only the last one drops its border. After the list
// shrinks, the missing border moves to the new last row.
TEST(DashboardPage, RecentRowsFollowTheListAndItsBorders) {
  QmlHarness h("DashboardScreen", dashboard_texts(), QSize(960, 685));
  ASSERT_TRUE(h.loaded());
  QQuickItem* page = page_item(h);

  // 400 characters of 'W' are far wider than the row at a content width of 960, so the title must
  // be truncated.
  QString long_title(400, QChar('W'));
  h.set("recent_memories",
        QVariantList{memory_row("m1", long_title, "Achievement - 2026-03-04T10:00:00+00:00"),
                     memory_row("m2", "Second", "Evidence - 2026-03-03T10:00:00+00:00", {}, {},
                                "📎"),
                     memory_row("m3", "Third", "Reflection - 2026-03-02T10:00:00+00:00", {}, {},
                                "💭")});
  EXPECT_FALSE(shown(find_item(page, "recent_empty_card")));
  ASSERT_EQ(find_items(page, "recent_row_title").size(), 3u);
  // Rows 0 and 1 carry a border of width 1; row 2, the last, has width 0.
  EXPECT_EQ(find_item(page, "recent_row_0")->property("border").value<QObject*>()->property("width").toInt(), 1);
  EXPECT_EQ(find_item(page, "recent_row_1")->property("border").value<QObject*>()->property("width").toInt(), 1);
  EXPECT_EQ(find_item(page, "recent_row_2")->property("border").value<QObject*>()->property("width").toInt(), 0);
  // Each recent row is 44 px high.
  EXPECT_EQ(find_item(page, "recent_row_0")->height(), 44);
  // A long title is cut inside the row.
  QQuickItem* title0 = find_items(page, "recent_row_title").front();
  EXPECT_TRUE(title0->property("truncated").toBool());
  // The title's right edge, mapped into the page's frame, must not pass the row's right edge. This
  // shows the cut happens inside the row.
  EXPECT_LE(title0->mapToItem(page, QPointF(title0->width(), 0)).x(),
            find_item(page, "recent_row_0")->mapToItem(page, QPointF(find_item(page, "recent_row_0")->width(), 0)).x());
  h.save_png("dashboard_page_with_rows");

  // Shrinking to two rows moves the missing border to the new last row.
  h.set("recent_memories", QVariantList{memory_row("m1", "One"), memory_row("m2", "Two")});
  ASSERT_EQ(find_items(page, "recent_row_title").size(), 2u);
  EXPECT_EQ(find_item(page, "recent_row_0")->property("border").value<QObject*>()->property("width").toInt(), 1);
  EXPECT_EQ(find_item(page, "recent_row_1")->property("border").value<QObject*>()->property("width").toInt(), 0);

  // Clicking a recent row raises nothing.
  QSignalSpy lock(h.root(), SIGNAL(lock_vault()));
  QSignalSpy inbox(h.root(), SIGNAL(open_inbox()));
  QSignalSpy open(h.root(), SIGNAL(open_page(QString)));
  h.click(find_item(page, "recent_row_0"));
  EXPECT_EQ(lock.count() + inbox.count() + open.count(), 0);
}

// Each control is clicked and its spy is checked for exactly one emission. Clicks on items that
// are not controls must leave every count unchanged.
TEST(DashboardPage, EachControlRaisesItsSignalOnce) {
  QmlHarness h("DashboardScreen", dashboard_texts(), QSize(960, 685));
  ASSERT_TRUE(h.loaded());
  QQuickItem* page = page_item(h);
  QSignalSpy lock(h.root(), SIGNAL(lock_vault()));
  QSignalSpy inbox(h.root(), SIGNAL(open_inbox()));
  QSignalSpy open(h.root(), SIGNAL(open_page(QString)));

  // No alert: a click where it would be raises nothing, and the slot keeps its place.
  QQuickItem* slot = find_item(page, "inbox_alert_slot");
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->height(), 62);
  // The main row's y is saved now, with the alert hidden, so it can be compared after the alert
  // appears.
  const qreal main_row_y = find_item(page, "dashboard_main_row")->y();
  h.click(slot);
  EXPECT_EQ(inbox.count(), 0);

  // A non-empty alert text shows the alert, and the same click on the slot then raises open_inbox
  // once.
  h.set("inbox_alert", "2 items waiting in your inbox");
  EXPECT_TRUE(shown(find_item(page, "inbox_alert")));
  EXPECT_EQ(find_item(page, "dashboard_main_row")->y(), main_row_y);
  h.save_png("dashboard_page_inbox_alert");
  h.click(slot);
  EXPECT_EQ(inbox.count(), 1);

  h.click(find_item(page, "lock_button"));
  EXPECT_EQ(lock.count(), 1);

  // Each quick-action button is paired with the page id its open_page signal must carry. The
  // profile button opens "record".
  const std::pair<const char*, const char*> actions[] = {{"quick_memories", "memories"},
                                                         {"quick_profile", "record"},
                                                         {"quick_activity", "activity"},
                                                         {"quick_settings", "settings"}};
  for (const auto& [button, page_id] : actions) {
    // Clearing the spy before each click makes open.at(0) this button's own emission, and a count
    // of 1 proves it fired exactly once.
    open.clear();
    h.click(find_item(page, button));
    ASSERT_EQ(open.count(), 1) << button;
    EXPECT_EQ(open.at(0).at(0).toString(), page_id);
  }
  // Clicking the counters, the recent card or the header text raises nothing more.
  const int before = lock.count() + inbox.count() + open.count();
  h.click(find_item(page, "stat_card_evidence"));
  h.click(find_item(page, "recent_card"));
  h.click(find_item(page, "owner_name_text"));
  h.click(find_item(page, "view_all_text"));
  EXPECT_EQ(lock.count() + inbox.count() + open.count(), before);
  // Lock and inbox still stand at one each, from their own buttons above.
  EXPECT_EQ(lock.count(), 1);
  EXPECT_EQ(inbox.count(), 1);
}

// Checks how high the quick-actions card is with and without its title. Also checks where the
// recent list starts when its title is empty.
TEST(DashboardPage, QuickActionsCardTakesHalfTheRoomOnlyWithItsTitle) {
  QmlHarness h("DashboardScreen", dashboard_texts(), QSize(960, 685));
  ASSERT_TRUE(h.loaded());
  QQuickItem* page = page_item(h);
  QQuickItem* card = find_item(page, "quick_actions_card");
  QQuickItem* row = find_item(page, "quick_actions_row");
  ASSERT_NE(card, nullptr);
  // With its title the card grows and its buttons sit 20 px above its bottom edge.
  EXPECT_GT(card->height(), 84);
  // The buttons row is measured in the card's frame: its bottom edge lies 20 px above the card's
  // bottom.
  EXPECT_EQ(row->y() + row->height(), card->height() - 20);
  // The bottom spacer follows the card after the column spacing of 16.
  const qreal spare_below = 685 - 18 - 16 - (card->y() + card->height());
  EXPECT_NEAR(card->height() - card->property("preferred_height").toReal(), spare_below, 1.0);

  // With an empty title the card falls back to 84 px, the row moves up to y 20 inside it, and the
  // title text is hidden.
  h.set("quick_actions_title", "");
  EXPECT_EQ(card->height(), 84);
  EXPECT_EQ(row->y(), 20);
  EXPECT_FALSE(shown(find_item(page, "quick_actions_title_text")));

  // Without a recent title the list starts at the card's inner top.
  h.set("recent_activity_title", "");
  EXPECT_FALSE(shown(find_item(page, "recent_title_text")));
  EXPECT_EQ(find_item(page, "recent_list")->y(), 20);
  // A long owner name is not shortened.
  h.set("owner_name", "Augusta Ada King, Countess of Lovelace");
  EXPECT_FALSE(find_item(page, "owner_name_text")->property("truncated").toBool());
}

}  // namespace
}  // namespace kw::test
