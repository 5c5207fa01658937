// The inbox page on its own: the header and its accept-all action, the tab bar, the inbound
// cards and their empty state, and the modal item detail panel, driven through the page's
// properties and signals with mouse and key input.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <functional>

#include "pages/page_support.h"
#include "support/qml_harness.h"
#include "support/wait.h"

namespace kw::test {
namespace {

// Starting texts for the inbox page at 960 by 685. No items or tab are given, so the page uses its
// own defaults; the detail tests rely on the tab starting as "inbound".
QVariantMap inbox_texts() {
  return QVariantMap{
      {"available_height", 685},
      {"content_width", 960},
      {"page_title", "Inbox"},
      {"inbox_count_text", "3 items waiting for review"},
      {"inbox_accept_all", "Accept All"},
      {"inbox_empty_title", "Your inbox is empty"},
      {"inbox_empty", "Items that your other apps send will wait here for your decision."},
      {"inbox_from", "from"},
      {"inbox_reject", "Reject"},
      {"inbox_accept_into_vault", "Accept into Vault"},
  };
}

// One inbound row, with the field names the page reads as keys. The defaults give every row tags,
// a summary, a kind, a source and a date, so a test passes only the fields it checks.
QVariantMap inbox_row(const QString& id, const QString& title, const QString& tags = "a, b",
                      const QString& summary = "A summary", const QString& kind = "evidence",
                      const QString& source = "Tidemark", const QString& date = "2026-03-04") {
  return QVariantMap{{"item_id", id},      {"kind", kind},   {"published_at", date},
                     {"source_app", source}, {"summary", summary}, {"tag_text", tags},
                     {"title", title}};
}

// Builds n rows with ids "item-0", "item-1" and so on, and titles "Item 0" and so on. The detail
// fixture's selected id "item-1" is the second of these.
QVariantList rows_of(int n) {
  QVariantList rows;
  for (int i = 0; i < n; ++i) rows << inbox_row(QStringLiteral("item-%1").arg(i), QStringLiteral("Item %1").arg(i));
  return rows;
}

// Each test gets a fresh harness with the texts above. SetUp stops the test with the harness's
// load errors if the page failed to load.
class InboxPage : public ::testing::Test {
 protected:
  InboxPage() : h("InboxScreen", inbox_texts(), QSize(960, 685)) {}
  void SetUp() override { ASSERT_TRUE(h.loaded()) << h.errors().toStdString(); }

  QQuickItem* page() { return qobject_cast<QQuickItem*>(h.root()); }
  QQuickItem* find(const QString& name) { return find_item(page(), name); }
  // Renders a frame so that list views have laid out their rows.
  void settle() { h.grab(); }

  QmlHarness h;
};

// Walks five tab states. For each it writes the tab, the inbound rows and the outbound rows, then
// checks the tab labels, which tab looks active, which inbound tree exists and whether accept-all
// exists.
TEST_F(InboxPage, TabsCountsTreesAndTheAcceptAllAction) {
  struct State {
    const char* tab;
    int inbound;
    int outbound;
    const char* tree;  // the one tree that exists, or ""
    bool accept_all;
  };
  // The inbound tree exists only on the inbound tab: the empty state with zero rows, otherwise the
  // list. Accept-all appears only on the inbound tab with rows. The unknown tab "somewhere"
  // activates no tab button.
  const State states[] = {
      {"inbound", 0, 0, "inbound_empty", false},  {"inbound", 3, 0, "inbound_list", true},
      {"outbound", 3, 2, "", false},              {"compose", 3, 0, "", false},
      {"somewhere", 3, 1, "", false},
  };
  for (const State& s : states) {
    SCOPED_TRACE(s.tab);
    h.set("inbox_tab", s.tab);
    h.set("inbox_items", rows_of(s.inbound));
    QVariantList outbound;
    // Outbound rows matter here only for the count, so a map holding an id is enough.
    for (int i = 0; i < s.outbound; ++i) outbound << QVariantMap{{"id", QString::number(i)}};
    h.set("outbound_items", outbound);

    // A count is added in parentheses only when it is not zero: 3 rows give "Inbound (3)", zero
    // gives plain "Inbound".
    EXPECT_EQ(text_of(find_item(find("inbox_tab_inbound"), "inbox_tab_label")),
              s.inbound ? QStringLiteral("Inbound (%1)").arg(s.inbound) : QStringLiteral("Inbound"));
    EXPECT_EQ(text_of(find_item(find("inbox_tab_outbound"), "inbox_tab_label")),
              s.outbound ? QStringLiteral("Outbound (%1)").arg(s.outbound) : QStringLiteral("Outbound"));
    EXPECT_EQ(text_of(find_item(find("inbox_tab_compose"), "inbox_tab_label")), "✉  New Message");
    for (const char* tab : {"inbound", "outbound", "compose"}) {
      QQuickItem* button = find(QStringLiteral("inbox_tab_") + tab);
      // A button is active only when its name equals the state's tab. For "somewhere" all three
      // must show the grey label and the black box.
      const bool active = std::string(tab) == s.tab;
      EXPECT_EQ(button->property("active").toBool(), active) << tab;
      EXPECT_EQ(color_of(find_item(button, "inbox_tab_label")), active ? "#C9A84C" : "#7A8A9F") << tab;
      EXPECT_EQ(color_of(find_item(button, "inbox_tab_box")), active ? "#1A2332" : "#000000") << tab;
    }
    for (const char* tree : {"inbound_empty", "inbound_list"}) {
      // find returns null for a tree that does not exist, so this checks existence, not
      // visibility.
      EXPECT_EQ(find(tree) != nullptr, std::string(tree) == s.tree) << tree;
    }
    QQuickItem* action = find("page_header_action");
    // When accept-all does not apply, the header action is absent, not merely hidden.
    EXPECT_EQ(action != nullptr, s.accept_all);
    if (action) {
      EXPECT_EQ(text_of(action), "Accept All");
    }
  }
}

// The compose tab emits compose_source_selected on every click, even when compose is already the
// tab. The signal carries the current compose_source.
TEST_F(InboxPage, TabClicksWriteTheTabAndTheComposeTabAsksForItsItemsEveryTime) {
  QSignalSpy sources(h.root(), SIGNAL(compose_source_selected(QString)));
  QSignalSpy accept_all(h.root(), SIGNAL(accept_all_inbox()));
  h.set("inbox_items", rows_of(2));

  h.click(find("inbox_tab_outbound"));
  EXPECT_EQ(h.get("inbox_tab").toString(), "outbound");
  h.click(find("inbox_tab_compose"));
  EXPECT_EQ(h.get("inbox_tab").toString(), "compose");
  h.click(find("inbox_tab_compose"));
  // The source changes before the third click, so that signal must carry "story". The first two
  // carry "memories", the value before any write, which shows the source is read at click time.
  h.set("compose_source", "story");
  h.click(find("inbox_tab_compose"));
  ASSERT_EQ(sources.count(), 3);
  EXPECT_EQ(sources.at(0).at(0).toString(), "memories");
  EXPECT_EQ(sources.at(1).at(0).toString(), "memories");
  EXPECT_EQ(sources.at(2).at(0).toString(), "story");
  // Leaving for the inbound tab emits no further source signal.
  h.click(find("inbox_tab_inbound"));
  EXPECT_EQ(h.get("inbox_tab").toString(), "inbound");
  EXPECT_EQ(sources.count(), 3);

  EXPECT_EQ(accept_all.count(), 0);
  // Back on the inbound tab with two rows, the header action exists and raises accept_all_inbox.
  h.click(find("page_header_action"));
  EXPECT_EQ(accept_all.count(), 1);
}

// Uses three cards: an ordinary row, one with an over-long title, summary and kind and no tags,
// and one whose title is markup and whose tags are long.
TEST_F(InboxPage, InboundCardsShowTheirRowAndAClickSelectsByIndex) {
  QSignalSpy selected(h.root(), SIGNAL(select_inbox_item(int)));
  QVariantList rows;
  rows << inbox_row("a", "Quarterly review", "work, q1", "Looks good", "evidence", "Tidemark", "2026-03-04")
       << inbox_row("b", QString(200, QChar('T')), "", QString(300, QChar('s')), QString(40, QChar('k')),
                    "Ledgerly", "2026-03-05")
       << inbox_row("c", "<b>Third</b>", QString(300, QChar('g')));
  h.set("inbox_items", rows);
  settle();
  QQuickItem* list = find("inbound_list");
  ASSERT_NE(list, nullptr);

  for (int i = 0; i < 3; ++i) {
    QQuickItem* card = find(QStringLiteral("inbound_card_%1").arg(i));
    ASSERT_NE(card, nullptr) << i;
    EXPECT_EQ(card->height(), 94);
    EXPECT_EQ(card->width(), list->width());
    // 10 above the first card, 8 between cards, measured in the list's own frame.
    EXPECT_EQ(card->mapToItem(list, QPointF(0, 0)).y(), 10 + 102 * i) << i;
  }
  QQuickItem* first = find("inbound_card_0");
  EXPECT_EQ(text_of(find_item(first, "inbound_card_title")), "Quarterly review");
  EXPECT_EQ(text_of(find_item(first, "inbound_card_date")), "2026-03-04");
  EXPECT_EQ(text_of(find_item(first, "inbound_card_summary")), "Looks good");
  EXPECT_EQ(text_of(find_item(first, "inbound_card_kind")), "evidence");
  // The sender line is the "from" word, a space, then the source app.
  EXPECT_EQ(text_of(find_item(first, "inbound_card_sender")), "from Tidemark");
  EXPECT_EQ(text_of(find_item(first, "inbound_card_tags")), "· work, q1");
  EXPECT_EQ(color_of(find_item(first, "inbound_card_accent")), "#C9A84C");
  // The date stands at the right end of the title line, beside the chevron's cell.
  QQuickItem* date = find_item(first, "inbound_card_date");
  QQuickItem* chevron = find_item(first, "inbound_card_chevron");
  // The date's right edge must sit 10 px left of the chevron's x, within half a pixel.
  EXPECT_NEAR(date->mapToItem(first, QPointF(date->width(), 0)).x(), chevron->x() - 10, 0.5);

  // Long texts are cut, the date never; no tags, no tag line.
  QQuickItem* second = find("inbound_card_1");
  EXPECT_TRUE(find_item(second, "inbound_card_title")->property("truncated").toBool());
  EXPECT_TRUE(find_item(second, "inbound_card_summary")->property("truncated").toBool());
  EXPECT_TRUE(find_item(second, "inbound_card_kind")->property("truncated").toBool());
  EXPECT_FALSE(find_item(second, "inbound_card_date")->property("truncated").toBool());
  EXPECT_FALSE(shown(find_item(second, "inbound_card_tags")));
  EXPECT_TRUE(find_item(find("inbound_card_2"), "inbound_card_tags")->property("truncated").toBool());
  // Markup in the title is shown as written, tags and all.
  EXPECT_EQ(text_of(find_item(find("inbound_card_2"), "inbound_card_title")), "<b>Third</b>");

  // Without the word, the sender is a space and the app.
  h.set("inbox_from", "");
  // With an empty "from" word, the joining space still stays in front of the app name.
  EXPECT_EQ(text_of(find_item(first, "inbound_card_sender")), " Tidemark");

  h.save_png("inbox_page_cards");

  // Any part of a card selects it: the index first, then the signal; again on a second click.
  h.click(find_item(find("inbound_card_2"), "inbound_card_chevron"));
  EXPECT_EQ(h.get("inbox_selected_index").toInt(), 2);
  h.set("inbox_selected_index", -1);
  h.click(find_item(find("inbound_card_1"), "inbound_card_badge"));
  h.set("inbox_selected_index", -1);
  h.click(find_item(find("inbound_card_1"), "inbound_card_date"));
  ASSERT_EQ(selected.count(), 3);
  EXPECT_EQ(selected.at(0).at(0).toInt(), 2);
  EXPECT_EQ(selected.at(1).at(0).toInt(), 1);
  EXPECT_EQ(selected.at(2).at(0).toInt(), 1);
}

// Checks that the list builds cards only for the visible area, and that a refreshed model keeps
// the scroll position and reuses existing delegates.
TEST_F(InboxPage, OnlyTheCardsInSightExistAndNewRowsKeepTheScrollPosition) {
  h.set("inbox_items", rows_of(2000));
  settle();
  QQuickItem* list = find("inbound_list");
  ASSERT_NE(list, nullptr);
  // With 2000 rows, fewer than 40 title items exist, so only cards near the view are built.
  EXPECT_LT(find_items(page(), "inbound_card_title").size(), 40u);
  // 2000 cards at a step of 102, less the trailing gap of 8: 204000 − 8 = 203992.
  EXPECT_EQ(list->property("contentHeight").toReal(), 2000 * 102 - 8);

  // Scrolled far down, a refreshed list with one changed row keeps its place and its cards.
  list->setProperty("contentY", 150000);
  settle();
  // (150000 + 10) / 102 truncates to 1470, so the index is 1471. Card 1470 starts at content y
  // 149940, above the view top; card 1471 starts at 150042, inside the view.
  const int index = static_cast<int>((150000 + 10) / 102) + 1;
  QQuickItem* card = find(QStringLiteral("inbound_card_%1").arg(index));
  ASSERT_NE(card, nullptr);
  QVariantList rows = rows_of(2000);
  // Only this one row differs. Every other row equals the one it replaces.
  rows[index] = inbox_row("changed", "Changed title");
  h.set("inbox_items", rows);
  settle();
  EXPECT_EQ(list->property("contentY").toReal(), 150000);
  // The same delegate object stays at that index and shows the new title, so the card was updated
  // in place, not rebuilt.
  EXPECT_EQ(find(QStringLiteral("inbound_card_%1").arg(index)), card);
  EXPECT_EQ(text_of(find_item(card, "inbound_card_title")), "Changed title");

  // A shorter list drops the cards past its end; emptied, the empty state shows; filled
  // again, a new list starts at the top.
  h.set("inbox_items", rows_of(3));
  settle();
  EXPECT_EQ(find_items(page(), "inbound_card_title").size(), 3u);
  // An empty list removes the list tree altogether; find returns null right away, with no settle
  // needed.
  h.set("inbox_items", QVariantList{});
  EXPECT_EQ(find("inbound_list"), nullptr);
  EXPECT_TRUE(shown(find("inbound_empty")));
  h.set("inbox_items", rows_of(2000));
  settle();
  // A list built anew starts at contentY -10, the 10 px space above the first card.
  EXPECT_EQ(find("inbound_list")->property("contentY").toReal(), -10);
}

// Six rows, selected id "item-1" and every detail text are set up front. inbox_selected_index is
// left unset, so the panel starts closed.
class InboxDetail : public InboxPage {
 protected:
  void SetUp() override {
    InboxPage::SetUp();
    h.set("inbox_items", rows_of(6));
    h.set("inbox_selected_id", "item-1");
    h.set("inbox_detail_title", "Quarterly review");
    h.set("inbox_detail_source", "Tidemark");
    h.set("inbox_detail_kind", "evidence");
    h.set("inbox_detail_date", "2026-03-04");
    h.set("inbox_detail_tags", "work, q1");
    h.set("inbox_detail_content", "Organization: ORG\n\nCIP Codes: 11.0701");
    settle();
  }
  QQuickItem* panel() { return find("inbox_detail_panel"); }
};

TEST_F(InboxDetail, OpensWhileAnItemIsSelectedAndItsButtonsActOnTheSelectedId) {
  QSignalSpy accept(h.root(), SIGNAL(accept_inbox_item(QString)));
  QSignalSpy reject(h.root(), SIGNAL(reject_inbox_item(QString)));
  EXPECT_FALSE(shown(find("inbox_detail")));
  // Index 1 opens the panel. It is 640 wide and centred in the 960 window, (960 − 640) / 2 = 160,
  // and 40 from top and bottom, so 685 − 80 = 605 high.
  h.set("inbox_selected_index", 1);
  ASSERT_TRUE(shown(find("inbox_detail")));
  EXPECT_EQ(panel()->x(), 160);
  EXPECT_EQ(panel()->y(), 40);
  EXPECT_EQ(panel()->width(), 640);
  EXPECT_EQ(panel()->height(), 685 - 80);
  EXPECT_EQ(text_of(find("inbox_detail_title")), "Quarterly review");
  // The meta line joins source, kind and date with " - ".
  EXPECT_EQ(text_of(find("inbox_detail_meta")), "Tidemark - evidence - 2026-03-04");
  EXPECT_EQ(text_of(find("inbox_detail_tags")), "work, q1");
  EXPECT_EQ(text_of(find("inbox_detail_content")), "Organization: ORG\n\nCIP Codes: 11.0701");
  EXPECT_EQ(find("inbox_reject_button")->width(), 122);
  EXPECT_EQ(find("inbox_accept_button")->width(), 148);
  h.save_png("inbox_page_detail");

  // Both buttons emit inbox_selected_id ("item-1"), not a value taken from the row at the selected
  // index.
  h.click(find("inbox_reject_button"));
  h.click(find("inbox_accept_button"));
  ASSERT_EQ(reject.count(), 1);
  ASSERT_EQ(accept.count(), 1);
  EXPECT_EQ(reject.at(0).at(0).toString(), "item-1");
  EXPECT_EQ(accept.at(0).at(0).toString(), "item-1");
  // The panel stays until the handler clears the selection.
  EXPECT_TRUE(shown(find("inbox_detail")));

  // No tags: the line is not drawn but keeps its place.
  const qreal content_height = find("inbox_detail_content_region")->height();
  h.set("inbox_detail_tags", "");
  EXPECT_EQ(find("inbox_detail_tags")->opacity(), 0);
  EXPECT_EQ(find("inbox_detail_content_region")->height(), content_height);
  // An empty id is passed on as it is.
  h.set("inbox_selected_id", "");
  h.click(find("inbox_accept_button"));
  EXPECT_EQ(accept.at(1).at(0).toString(), "");

  // "×" closes without acting and leaves the detail texts.
  h.click(find("inbox_detail_close"));
  EXPECT_EQ(h.get("inbox_selected_index").toInt(), -1);
  EXPECT_FALSE(shown(find("inbox_detail")));
  EXPECT_EQ(h.get("inbox_detail_title").toString(), "Quarterly review");
  EXPECT_EQ(accept.count(), 2);
  EXPECT_EQ(reject.count(), 1);
}

// While the panel is open, clicks, keys and wheel turns meant for the page below must not reach
// it. After closing, focus returns to the control that had it.
TEST_F(InboxDetail, ThePanelTakesEveryClickWheelAndKeyNotMeantForIt) {
  QSignalSpy selected(h.root(), SIGNAL(select_inbox_item(int)));
  QSignalSpy accept_all(h.root(), SIGNAL(accept_all_inbox()));
  QSignalSpy accept(h.root(), SIGNAL(accept_inbox_item(QString)));
  QQuickItem* action = find("page_header_action");
  ASSERT_NE(action, nullptr);
  // The action's centre in scene coordinates is taken before the panel opens, so the same point
  // can be clicked later through the backdrop.
  const QPointF action_centre = action->mapToScene(QPointF(action->width() / 2, action->height() / 2));
  // Keyboard focus on the accept-all button before the panel opens.
  action->forceActiveFocus();
  ASSERT_TRUE(action->hasActiveFocus());

  h.set("inbox_selected_index", 1);
  settle();
  // Opening the panel takes active focus away from the accept-all button.
  EXPECT_FALSE(action->hasActiveFocus());
  // Clicks on the dimmed header's action, on a card left of the panel, on a card under the
  // panel's body and on the tab bar reach nothing.
  QQuickItem* card = find("inbound_card_0");
  h.click_at(action_centre);
  // Card point x 60 lies left of the panel, which starts at 160, and x 480 lies under the panel's
  // body.
  h.click_at(card->mapToScene(QPointF(60, 40)));
  h.click_at(card->mapToScene(QPointF(480, 40)));
  h.click(find("inbox_tab_outbound"));
  EXPECT_EQ(accept_all.count(), 0);
  EXPECT_EQ(selected.count(), 0);
  EXPECT_EQ(h.get("inbox_tab").toString(), "inbound");
  // The tab and the selection are unchanged, so none of the four clicks reached the page.
  EXPECT_EQ(h.get("inbox_selected_index").toInt(), 1);
  // No key reaches the button beneath, Tab does not lead the focus out of the panel, and the
  // panel's buttons take no keys either.
  for (int key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Tab, Qt::Key_Backtab,
                  Qt::Key_Space, Qt::Key_Return}) {
    h.key(key);
  }
  EXPECT_EQ(accept_all.count(), 0);
  EXPECT_EQ(accept.count(), 0);
  EXPECT_FALSE(action->hasActiveFocus());
  // A wheel turn over the backdrop does not scroll the list beneath.
  QQuickItem* list = find("inbound_list");
  list->setProperty("contentY", 50);
  const QPointF over_list = card->mapToScene(QPointF(60, 40));
  // One wheel notch down (−120) over a card, sent straight to the window, hits the backdrop, not
  // the list.
  QWheelEvent wheel(over_list, over_list, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(h.window(), &wheel);
  EXPECT_EQ(list->property("contentY").toReal(), 50);

  // Closed, the keyboard focus is back where it was and keys reach the page again.
  h.click(find("inbox_detail_close"));
  EXPECT_TRUE(action->hasActiveFocus());
  h.key(Qt::Key_Space);
  EXPECT_EQ(accept_all.count(), 1);
}

// 120 lines make content taller than its region, so the region must become scrollable and show a
// scroll bar.
TEST_F(InboxDetail, LongContentStartsAtTheTopAndScrolls) {
  QStringList lines;
  for (int i = 0; i < 120; ++i) lines << QStringLiteral("line %1").arg(i);
  h.set("inbox_detail_content", lines.join('\n'));
  h.set("inbox_selected_index", 0);
  settle();
  QQuickItem* region = find("inbox_detail_content_region");
  QQuickItem* content = find("inbox_detail_content");
  EXPECT_EQ(content->mapToItem(region, QPointF(0, 0)).y(), 0);
  EXPECT_GT(content->height(), region->height());
  EXPECT_TRUE(region->property("interactive").toBool());
  EXPECT_TRUE(shown(find("inbox_detail_scroll_bar")));
  h.save_png("inbox_page_detail_long");

  // Three notches (−360) at the region's centre. The wait stops once contentY rises above 0,
  // whenever that happens.
  const QPointF centre = region->mapToScene(QPointF(region->width() / 2, region->height() / 2));
  QWheelEvent wheel(centre, centre, QPoint(), QPoint(0, -360), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(h.window(), &wheel);
  test::wait_until([region] { return region->property("contentY").toReal() > 0; },
                   "the detail to scroll");

  // Short content stays at the top of its region, with nothing to scroll.
  h.set("inbox_detail_content", "Hello");
  settle();
  EXPECT_EQ(content->mapToItem(region, QPointF(0, 0)).y(), 0);
  EXPECT_FALSE(region->property("interactive").toBool());
  EXPECT_FALSE(shown(find("inbox_detail_scroll_bar")));
}

// One markup string, with an image tag, bold tags and an entity, goes into every field of a row
// and every detail text. Each text must show it literally.
TEST_F(InboxDetail, TextsFromOtherAppsArePlainText) {
  const QString markup = "<img src=\"http://127.0.0.1:9/x.png\"><b>bold</b> &amp;";
  QVariantList rows;
  rows << inbox_row("m", markup, markup, markup, markup, markup, markup);
  h.set("inbox_items", rows);
  for (const char* name : {"inbox_detail_title", "inbox_detail_source", "inbox_detail_kind",
                           "inbox_detail_date", "inbox_detail_tags", "inbox_detail_content"}) {
    h.set(name, markup);
  }
  h.set("inbox_selected_index", 0);
  settle();
  EXPECT_EQ(text_of(find("inbox_detail_content")), markup);
  EXPECT_EQ(text_of(find("inbound_card_title")), markup);
  std::vector<QQuickItem*> texts;
  // Recursively walks every child item under the page, delegates and panel included, and keeps
  // those of text type.
  std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
    if (item->inherits("QQuickText")) texts.push_back(item);
    for (QQuickItem* child : item->childItems()) collect(child);
  };
  collect(page());
  // More than 15 text items must be found, so the loop below checks a good part of the page.
  ASSERT_GT(texts.size(), 15u);
  for (QQuickItem* text : texts) {
    EXPECT_EQ(text->property("textFormat").toInt(), 0) << text_of(text).toStdString();  // PlainText
  }
}

// An outbound row whose id and note hold the word "secret", so a later walk can prove neither is
// drawn.
QVariantMap outbound_row(const QString& title, const QString& recipient, const QString& source,
                         const QString& status) {
  return QVariantMap{{"id", "secret-id"},       {"note", "secret note"}, {"recipient", recipient},
                     {"sent_at", "2026-03-04 10:00"}, {"source", source},     {"status", status},
                     {"title", title}};
}

// Every signal of the page, counted.
struct PageSignals {
  // The spies connect on construction, so only signals raised afterwards are counted.
  explicit PageSignals(QObject* page)
      : select(page, SIGNAL(select_inbox_item(int))),
        accept(page, SIGNAL(accept_inbox_item(QString))),
        reject(page, SIGNAL(reject_inbox_item(QString))),
        accept_all(page, SIGNAL(accept_all_inbox())),
        source(page, SIGNAL(compose_source_selected(QString))),
        send(page, SIGNAL(send_message())) {}
  // The sum of all six spies; a test expects 0 when nothing may be raised.
  int total() const {
    return select.count() + accept.count() + reject.count() + accept_all.count() + source.count() +
           send.count();
  }
  QSignalSpy select, accept, reject, accept_all, source, send;
};

TEST_F(InboxPage, OutboundCardsShowTheirRowWithStatusColoursAndSourceLabels) {
  PageSignals signals_(h.root());
  h.set("inbox_tab", "outbound");
  EXPECT_TRUE(shown(find("outbound_empty")));
  EXPECT_EQ(text_of(find("outbound_empty_icon")), "📤");
  EXPECT_EQ(text_of(find("outbound_empty_text")),
            "Nothing sent yet. Use New Message to share memories or your story.");
  EXPECT_EQ(find("outbound_list"), nullptr);

  struct Row {
    QString status;
    QString status_color;
    QString source;
    QString source_label;
  };
  // Status colour and source label are case- and space-sensitive. Only exact "viewed" and "sent"
  // get their own colours; "Sent", " sent", "queued" and "" fall back to grey. Only exact "story"
  // reads "My Story"; every other source reads "Memories".
  const Row rows[] = {
      {"viewed", "#C9A84C", "story", "My Story"}, {"sent", "#8794C7", "Story", "Memories"},
      {"Sent", "#506070", "memories", "Memories"}, {" sent", "#506070", "", "Memories"},
      {"queued", "#506070", "story ", "Memories"}, {"", "#506070", "STORY", "Memories"},
  };
  QVariantList list;
  for (const Row& r : rows) list << outbound_row("To the team", "ada@example.org", r.source, r.status);
  h.set("outbound_items", list);
  settle();
  EXPECT_EQ(find("outbound_empty"), nullptr);
  QQuickItem* view = find("outbound_list");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(text_of(find_item(find("inbox_tab_outbound"), "inbox_tab_label")), "Outbound (6)");
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    QQuickItem* card = find(QStringLiteral("outbound_card_%1").arg(i));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->height(), 80);
    // Outbound cards are 80 high with a gap of 8, a step of 88: card 0 at 10, card 5 at 450.
    EXPECT_EQ(card->mapToItem(view, QPointF(0, 0)).y(), 10 + 88 * i);
    EXPECT_EQ(color_of(find_item(card, "outbound_card_accent")), "#8794C7");
    EXPECT_EQ(text_of(find_item(card, "outbound_card_status")), rows[i].status);
    EXPECT_EQ(color_of(find_item(card, "outbound_card_status")), rows[i].status_color);
    EXPECT_EQ(text_of(find_item(card, "outbound_card_source")), rows[i].source_label);
    EXPECT_EQ(text_of(find_item(card, "outbound_card_recipient")), "To: ada@example.org");
    EXPECT_EQ(text_of(find_item(card, "outbound_card_sent_at")), "2026-03-04 10:00");
    // The id and the note are carried, never shown.
    for (QQuickItem* text : find_items(card, "outbound_card_title")) EXPECT_EQ(text_of(text), "To the team");
  }
  // Walks every item under the list and fails on any text containing "secret".
  std::function<void(QQuickItem*)> no_secret = [&](QQuickItem* item) {
    EXPECT_FALSE(text_of(item).contains("secret")) << text_of(item).toStdString();
    for (QQuickItem* child : item->childItems()) no_secret(child);
  };
  no_secret(view);
  h.save_png("inbox_page_outbound_cards");

  // The second line spreads over the card: the status ends at the content box's right edge.
  QQuickItem* card = find("outbound_card_0");
  QQuickItem* status = find_item(card, "outbound_card_status");
  // The status's right edge must lie 14 px inside the card's right edge, within a pixel.
  EXPECT_NEAR(status->mapToItem(card, QPointF(status->width(), 0)).x(), card->width() - 14, 1);

  // Prefix and recipient are joined as they are; a long recipient is cut, the rest stays whole.
  h.set("outbound_items", QVariantList{outbound_row("A", "", "", "sent"),
                                       outbound_row(QString(200, 'T'), QString(400, 'r'), "", "sent")});
  settle();
  // An empty recipient still shows the prefix and its space, "To: ".
  EXPECT_EQ(text_of(find_item(find("outbound_card_0"), "outbound_card_recipient")), "To: ");
  QQuickItem* long_card = find("outbound_card_1");
  EXPECT_TRUE(find_item(long_card, "outbound_card_title")->property("truncated").toBool());
  EXPECT_TRUE(find_item(long_card, "outbound_card_recipient")->property("truncated").toBool());
  EXPECT_FALSE(find_item(long_card, "outbound_card_status")->property("truncated").toBool());
  h.set("inbox_outbound_to_prefix", "");
  // With both the prefix and the recipient empty, the line is empty.
  EXPECT_EQ(text_of(find_item(find("outbound_card_0"), "outbound_card_recipient")), "");

  // Cards react to nothing.
  h.click(find("outbound_card_0"));
  EXPECT_EQ(signals_.total(), 0);
  // On the other tabs neither outbound tree exists.
  for (const char* tab : {"inbound", "compose"}) {
    h.set("inbox_tab", tab);
    EXPECT_EQ(find("outbound_list"), nullptr) << tab;
    EXPECT_EQ(find("outbound_empty"), nullptr) << tab;
  }
}

// Compose fixture: the page starts on the compose tab with a frame already rendered.
class InboxCompose : public InboxPage {
 protected:
  void SetUp() override {
    InboxPage::SetUp();
    h.set("inbox_tab", "compose");
    settle();
  }
  // Builds n memory rows with ids "mem_0" and so on, all of kind "reflection".
  QVariantList memory_rows(int n) {
    QVariantList rows;
    for (int i = 0; i < n; ++i) {
      rows << memory_row(QStringLiteral("mem_%1").arg(i), QStringLiteral("Memory %1").arg(i), "reflection");
    }
    return rows;
  }
  QQuickItem* card(int i) { return find(QStringLiteral("compose_card_%1").arg(i)); }
};

TEST_F(InboxCompose, SourceButtonsWriteTheSourceAndAskForItsItemsOnEveryClick) {
  PageSignals signals_(h.root());
  QQuickItem* memories = find("compose_source_memories");
  QQuickItem* story = find("compose_source_story");
  ASSERT_NE(memories, nullptr);
  const std::pair<QQuickItem*, const char*> clicks[] = {
      {story, "story"}, {story, "story"}, {memories, "memories"}, {memories, "memories"}};
  for (const auto& [button, source] : clicks) {
    h.click(button);
    EXPECT_EQ(h.get("compose_source").toString(), source);
    // last() is the signal from this click. Repeating the current source still emits, so four
    // clicks give four signals.
    EXPECT_EQ(signals_.source.last().at(0).toString(), source);
    const bool story_chosen = std::string(source) == "story";
    EXPECT_EQ(color_of(find_item(story, "source_button_box")), story_chosen ? "#C9A84C" : "#1A2332");
    EXPECT_EQ(color_of(find_item(memories, "source_button_box")), story_chosen ? "#1A2332" : "#C9A84C");
    EXPECT_EQ(color_of(find_item(story, "source_button_label")), story_chosen ? "#0A0F18" : "#E8EDF3");
    EXPECT_EQ(text_of(find("compose_items_heading")), story_chosen ? "My Story" : "Memories");
  }
  EXPECT_EQ(signals_.source.count(), 4);
  EXPECT_EQ(signals_.total(), 4);
}

TEST_F(InboxCompose, CardsChooseOneItemAndTheNotesFollowTheListAndTheChoice) {
  PageSignals signals_(h.root());
  // Nothing listed, nothing chosen: both notes.
  EXPECT_TRUE(shown(find("compose_no_items")));
  EXPECT_EQ(text_of(find("compose_no_items")), "No items available.");
  EXPECT_TRUE(shown(find("compose_nothing_selected")));
  EXPECT_EQ(text_of(find("compose_nothing_selected")), "Select an item above to include it.");

  QVariantList rows = memory_rows(3);
  // Row 2 keeps id "mem_2" but gets a 300-character title, which must be cut while its meta line
  // stays whole.
  rows[2] = memory_row("mem_2", QString(300, 'L'), "achievement", "", "", "🏆");
  h.set("compose_items", rows);
  settle();
  EXPECT_FALSE(shown(find("compose_no_items")));
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(card(i), nullptr) << i;
    EXPECT_EQ(card(i)->height(), 34);
    EXPECT_FALSE(card(i)->property("highlighted").toBool());
  }
  EXPECT_EQ(text_of(find_item(card(0), "compose_card_meta")), "reflection");
  EXPECT_TRUE(find_item(card(2), "compose_card_title")->property("truncated").toBool());
  EXPECT_FALSE(find_item(card(2), "compose_card_meta")->property("truncated").toBool());
  h.save_png("inbox_page_compose_none_chosen");

  // A click chooses; a second click on the same card keeps it; another card moves the choice.
  for (int pick : {1, 1, 0}) {
    h.click(card(pick));
    EXPECT_EQ(h.get("compose_selected_id").toString(), QStringLiteral("mem_%1").arg(pick));
    for (int i = 0; i < 3; ++i) {
      const bool on = i == pick;
      EXPECT_EQ(card(i)->property("highlighted").toBool(), on) << pick << " " << i;
      EXPECT_EQ(color_of(find_item(card(i), "compose_card_box")), on ? "#1A2332" : "#000000");
      EXPECT_EQ(find_item(card(i), "compose_card_box")->property("border").value<QObject*>()
                    ->property("width").toInt(), on ? 1 : 0);
      EXPECT_EQ(color_of(find_item(card(i), "compose_card_title")), on ? "#C9A84C" : "#E8EDF3");
    }
    EXPECT_FALSE(shown(find("compose_nothing_selected")));
  }
  h.save_png("inbox_page_compose_chosen");
  EXPECT_EQ(signals_.total(), 0);

  // A choice that no row carries: nothing highlighted, and the note stays away.
  h.set("compose_items", QVariantList{});
  EXPECT_TRUE(shown(find("compose_no_items")));
  EXPECT_FALSE(shown(find("compose_nothing_selected")));
  h.set("compose_items", memory_rows(2));
  settle();
  // Refilled, card 0 is highlighted again because the chosen id "mem_0" is carried in it.
  EXPECT_TRUE(card(0)->property("highlighted").toBool());
  h.set("compose_selected_id", "gone");
  EXPECT_FALSE(card(0)->property("highlighted").toBool());
  EXPECT_FALSE(shown(find("compose_nothing_selected")));
  // Only an empty id brings back the nothing-selected note. An id that no row carries does not.
  h.set("compose_selected_id", "");
  EXPECT_TRUE(shown(find("compose_nothing_selected")));
}

TEST_F(InboxCompose, RowsCloseUpUnderTheItemsBoxOrSitAtTheBottomBelowTheNote) {
  QQuickItem* items_box = find("compose_items_box");
  QQuickItem* recipient = find("compose_recipient_row");
  QQuickItem* send = find("compose_send_button");
  QQuickItem* form = find("compose_form");
  ASSERT_NE(form, nullptr);
  // The items box sits at 16 + 56 + 16 = 88 and is 220 high.
  EXPECT_EQ(items_box->y(), 16 + 56 + 16);
  EXPECT_EQ(items_box->height(), 220);

  // With the note, the three rows sit at the bottom of the form (24 below Send).
  settle();
  const qreal form_height = form->property("contentHeight").toReal();
  // With the note shown, the form's content ends 24 px below the Send button, so the rows sit at
  // the bottom.
  EXPECT_EQ(send->y() + send->height() + 24, form_height);
  EXPECT_GT(recipient->y(), items_box->y() + items_box->height() + 16);

  // Without it, the recipient row follows the items box and the rest stays free below Send.
  h.set("compose_selected_id", "mem_1");
  settle();
  EXPECT_EQ(recipient->y(), items_box->y() + items_box->height() + 16);
  // Recipient, note and Send are 56 high with 16 between them, so Send sits 56 + 16 + 56 + 16 =
  // 144 below the recipient row.
  EXPECT_EQ(send->y(), recipient->y() + 56 + 16 + 56 + 16);
  EXPECT_LT(send->y() + send->height() + 24, form_height);

  // A low page scrolls the whole column; the minimum is 524 without the note.
  h.set("available_height", 18 + 73 + 42 + 1 + 300 + 16);
  settle();
  EXPECT_EQ(form->property("contentHeight").toReal(), 524);
  EXPECT_GT(form->property("contentHeight").toReal(), form->height());
  // Many items scroll inside the box; the box keeps its height.
  h.set("compose_items", memory_rows(40));
  settle();
  EXPECT_GT(find("compose_item_list")->property("contentHeight").toReal(),
            find("compose_item_list")->height());
  EXPECT_EQ(items_box->height(), 220);
  // With 40 items, fewer than 40 compose cards exist, so the item list also builds only what is in
  // view.
  EXPECT_LT(find_items(page(), "compose_card_title").size(), 40u);
}

TEST_F(InboxCompose, InputsAreLinkedBothWaysAndSendOnlyAsks) {
  PageSignals signals_(h.root());
  QQuickItem* to = find("compose_to_input");
  QQuickItem* note = find("compose_note_input");
  ASSERT_NE(to, nullptr);
  EXPECT_EQ(to->property("placeholderText").toString(), "Recipient name or email");
  EXPECT_EQ(note->property("placeholderText").toString(), "Add a note (optional)");

  h.click(to);
  h.type_text("Ada");
  EXPECT_EQ(h.get("compose_to").toString(), "Ada");
  // Return in the recipient field and Enter in the note field raise no signal.
  h.key(Qt::Key_Return);
  h.click(note);
  h.type_text("For you");
  h.key(Qt::Key_Enter);
  EXPECT_EQ(h.get("compose_note").toString(), "For you");
  EXPECT_EQ(signals_.total(), 0);

  // Written from outside, the inputs follow, also after typing.
  h.set("compose_to", "Grace");
  EXPECT_EQ(text_of(to), "Grace");
  h.set("compose_note", "");
  EXPECT_EQ(text_of(note), "");
  // Typing after an outside write appends to it: "Grace" plus "!".
  h.click(to);
  h.type_text("!");
  EXPECT_EQ(h.get("compose_to").toString(), "Grace!");

  // Send asks, whatever the form holds, and changes nothing itself.
  h.click(find("compose_send_button"));
  h.set("compose_to", "");
  // Send is clicked again with an empty recipient and still emits; the tab stays on compose.
  h.click(find("compose_send_button"));
  EXPECT_EQ(signals_.send.count(), 2);
  EXPECT_EQ(h.get("inbox_tab").toString(), "compose");
}

TEST_F(InboxCompose, ARightClickOffersCutCopyPasteAndSelectAll) {
  QQuickItem* to = find("compose_to_input");
  QQuickItem* note = find("compose_note_input");
  h.set("compose_to", "ada@example.org");
  // The clipboard is cleared so the copy check cannot pass on old contents.
  QGuiApplication::clipboard()->clear();

  auto menu_action = [&](QQuickItem* input, const char* item_name) {
    const QPointF at = input->mapToScene(QPointF(input->width() / 2, input->height() / 2));
    QTest::mouseClick(h.window(), Qt::RightButton, Qt::NoModifier, at.toPoint());
    // Each input has its menu: the entry of the one that opened.
    QQuickItem* entry = nullptr;
    test::wait_until(
        [&] {
          for (QQuickItem* e : find_items(h.window()->contentItem(), item_name)) {
            if (shown(e)) entry = e;
          }
          return entry != nullptr;
        },
        std::string("the menu entry ") + item_name);
    ASSERT_NE(entry, nullptr) << item_name;
    // The click is made only once wait_in_place reports success for the entry.
    ASSERT_TRUE(h.wait_in_place(entry));
    h.click(entry);
    // Waiting for the menu to close keeps the next search from finding this menu's entry.
    test::wait_until([&] { return !shown(entry); }, "the menu to close");
  };
  menu_action(to, "menu_select_all");
  EXPECT_EQ(to->property("selectedText").toString(), "ada@example.org");
  menu_action(to, "menu_copy");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "ada@example.org");
  // Paste into the note fills compose_note with the text copied from the recipient field.
  menu_action(note, "menu_paste");
  EXPECT_EQ(h.get("compose_note").toString(), "ada@example.org");
  menu_action(to, "menu_select_all");
  // After select-all, cut empties compose_to but leaves the text on the clipboard.
  menu_action(to, "menu_cut");
  EXPECT_EQ(h.get("compose_to").toString(), "");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "ada@example.org");
}

}  // namespace
}  // namespace kw::test
