// The dashboard and memories pages in the whole program's window over a real vault: the
// controller's texts and refresh, the store and filter handlers, clicks and typing as the owner
// would do them. Screenshots of both pages, empty and with data.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "app_shell/memories_test_vault.h"
#include "common/files.h"
#include "i18n/i18n.h"
#include "pages/page_support.h"
#include "pages/vault_window.h"
#include "shell/shell_fixture.h"
#include "support/test_env.h"
#include "ui/app_shell/controller.h"
#include "ui/app_shell/memories_screen.h"
#include "ui/app_shell/memory_detail_screen.h"
#include "ui/app_shell/refresh.h"
#include "ui/app_shell/store_views.h"
#include "vault/inbox.h"
#include "vault/memory_store.h"
#include "vault/session_key.h"

namespace kw::test {
namespace {

namespace fs = std::filesystem;

// 2026-03-04T10:00:00Z plus some seconds.
TimePoint at_second(int s) {
  // Adds the offset to a fixed epoch second, plus 250 microseconds so each time has a sub-second
  // part. A larger s always gives a later time.
  return TimePoint(std::chrono::seconds(1772618400LL + s)) + std::chrono::microseconds(250);
}

// Runs the real memories screen over the vault window from VaultWindowTest, with a clock that
// moves one second forward per call, and starts on the home page.
class PagesWithVault : public VaultWindowTest {
 protected:
  void SetUp() override {
    VaultWindowTest::SetUp();
    // If the base setup failed, the shell and window cannot be used, so nothing more is
    // registered.
    if (HasFatalFailure()) return;
    int second = 0;
    // The mutable lambda keeps its own copy of the counter, so the first store is stamped
    // at_second(1), the next at_second(2) and so on. The row-order checks below expect the latest
    // memory first.
    ui::register_memories_screen(shell_, [second]() mutable { return at_second(++second); });
    open("home");
  }

  // Types a memory into the add form and clicks the store button.
  void add_memory(const QString& title, const char* kind, const QString& tags = {},
                  const QString& description = {}) {
    // Each field is clicked first to give it focus, because type_text types into whatever has
    // focus.
    w_.click("title_input");
    w_.h.type_text(title);
    // An empty description or empty tags are skipped, so those fields keep whatever they already
    // held.
    if (!description.isEmpty()) {
      w_.click("description_input");
      w_.h.type_text(description);
    }
    if (!tags.isEmpty()) {
      w_.click("tags_input");
      w_.h.type_text(tags);
    }
    // The kind chip is clicked before the store button, so the stored memory takes this kind.
    w_.click(QStringLiteral("kind_chip_") + kind);
    w_.click("store_button");
  }

  // The rows as the next frame shows them (a list view makes its rows when the window is
  // polished for drawing).
  std::vector<QString> row_titles(const char* name) {
    // Settles first, because the list view only makes its rows when the window is polished for
    // drawing.
    w_.settle();
    std::vector<QString> out;
    // Searches the whole content item depth first, so rows made by delegates are found in the
    // order they sit in the tree.
    for (QQuickItem* item : find_items(w_.h.window()->contentItem(), name)) out.push_back(text_of(item));
    return out;
  }

};

// One long scenario through an empty vault, a refused store, four stores, each filter, a store
// under a filter, a row click and the refreshed dashboard.
TEST_F(PagesWithVault, StoreThenSeeTheRowsTheCountersAndTheFilter) {
  // Empty vault: zero counters, the empty cards.
  EXPECT_EQ(text_of(w_.find("vault_title_text")).toStdString(),
            i18n::tr("ui.dashboard.vault_header") + " (0)");
  EXPECT_TRUE(shown(w_.find("recent_empty_card")));
  EXPECT_FALSE(shown(w_.find("inbox_alert")));
  w_.h.save_png("pages_dashboard_empty");

  w_.click("quick_memories");
  EXPECT_EQ(w_.h.get("active_page").toString(), "memories");
  EXPECT_TRUE(shown(w_.find("empty_list_line")));
  EXPECT_EQ(text_of(w_.find("empty_list_line")).toStdString(), i18n::tr("ui.memory.empty"));
  w_.h.save_png("pages_memories_empty");

  // A blank title is refused with the failure text and the form stays as typed.
  w_.click("tags_input");
  w_.h.type_text("draft");
  w_.click("store_button");
  EXPECT_EQ(text_of(w_.find("status_line")).toStdString(), i18n::tr("ui.memories.store_failed"));
  EXPECT_EQ(color_of(w_.find("status_line")), "#D44040");
  EXPECT_EQ(text_of(w_.find("tags_input")), "draft");
  EXPECT_TRUE(shown(w_.find("empty_list_line")));
  // Clears the leftover tag directly, so the next memory is not stored with "draft".
  w_.find("tags_input")->setProperty("text", "");

  add_memory("Finished the marathon", "achievement", "running, health", "Four hours in the rain");
  EXPECT_EQ(text_of(w_.find("status_line")).toStdString(), i18n::tr("ui.memories.store_success"));
  EXPECT_EQ(color_of(w_.find("status_line")), "#C9A84C");
  // After a successful store the controller empties the title and sets the source back to
  // "manual".
  EXPECT_EQ(text_of(w_.find("title_input")), "");
  EXPECT_EQ(text_of(w_.find("source_input")), "manual");
  EXPECT_EQ(row_titles("row_title"), std::vector<QString>{"Finished the marathon"});
  EXPECT_EQ(text_of(w_.find("row_summary")), "Four hours in the rain");

  add_memory("What the long run taught me", "reflection", "growth");
  add_memory("Certificate of completion", "evidence");
  add_memory("Run a trail ultra", "aspiration");
  // Four stores at seconds 1 to 4 give rows from newest to oldest: the aspiration stored last
  // comes first.
  EXPECT_EQ(row_titles("row_title"),
            (std::vector<QString>{"Run a trail ultra", "Certificate of completion",
                                  "What the long run taught me", "Finished the marathon"}));
  EXPECT_EQ(text_of(w_.find("list_title_line")).toStdString(),
            i18n::tr("ui.memories.all_title") + " (4)");

  // Each kind filter and back to all.
  const std::pair<const char*, int> filters[] = {{"achievement", 1}, {"evidence", 1}, {"reflection", 1},
                                                 {"aspiration", 1},  {"snapshot", 0},  {"connection", 0},
                                                 {"all", 4}};
  for (const auto& [kind, count] : filters) {
    SCOPED_TRACE(kind);
    w_.click(QStringLiteral("filter_chip_") + kind);
    EXPECT_EQ(w_.h.get("memories_filter").toString(), kind);
    EXPECT_TRUE(w_.find(QStringLiteral("filter_chip_") + kind)->property("active").toBool());
    EXPECT_EQ(static_cast<int>(row_titles("row_title").size()), count);
    // The empty line shows exactly when the filter leaves no rows.
    EXPECT_EQ(shown(w_.find("empty_list_line")), count == 0);
  }
  w_.click("filter_chip_reflection");
  EXPECT_EQ(row_titles("row_title"), std::vector<QString>{"What the long run taught me"});
  // A store under a filter lists the new memory when it is of that kind.
  add_memory("Another thought", "reflection");
  // The new reflection comes before the older one, because its stamp, second 5, is the latest.
  EXPECT_EQ(row_titles("row_title"),
            (std::vector<QString>{"Another thought", "What the long run taught me"}));
  w_.click("filter_chip_all");
  w_.h.save_png("pages_memories_with_data");

  // A row click asks for that memory.
  std::vector<std::string> opened;
  shell_.on("open_memory", [&](const QVariantList& a) { opened.push_back(a.value(0).toString().toStdString()); });
  // Under "all", "Another thought" is row 0, so memory_row_1 is "Run a trail ultra", which the
  // loaded memory confirms.
  w_.click("memory_row_1");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(vault::load_memory(opened[0])->title, "Run a trail ultra");

  // Back on the dashboard the counters and the recent rows come from the vault.
  w_.h.set("active_page", "home");
  // Refreshes explicitly so the dashboard counters are read from the vault after the five stores.
  ui::refresh_shell(shell_);
  EXPECT_EQ(text_of(w_.find("vault_title_text")).toStdString(),
            i18n::tr("ui.dashboard.vault_header") + " (5)");
  // Reflection counts 2, the first reflection plus "Another thought"; the six cards add up to the
  // total of 5.
  const std::pair<const char*, const char*> counts[] = {
      {"stat_card_achievement", "1"}, {"stat_card_evidence", "1"}, {"stat_card_reflection", "2"},
      {"stat_card_aspiration", "1"},  {"stat_card_snapshot", "0"}, {"stat_card_connection", "0"}};
  for (const auto& [card, count] : counts) {
    EXPECT_EQ(w_.find(card)->property("count").toString(), count) << card;
  }
  // Recent rows are newest first and list all five memories.
  EXPECT_EQ(row_titles("recent_row_title"),
            (std::vector<QString>{"Another thought", "Run a trail ultra", "Certificate of completion",
                                  "What the long run taught me", "Finished the marathon"}));
  EXPECT_FALSE(shown(w_.find("recent_empty_card")));
  w_.h.save_png("pages_dashboard_with_data");
}

// Scrolls one memory's detail to its foot, closes it, opens another, and expects the new detail to
// start at the top.
TEST_F(PagesWithVault, EachOpeningOfTheDetailStartsAtTheTop) {
  QStringList lines;
  // Eighty lines make the content taller than the view, so it can really be scrolled.
  for (int i = 1; i <= 80; ++i) lines << QStringLiteral("Line %1 of a long account").arg(i);
  const std::string long_text = lines.join('\n').toStdString();
  // mem_a has the later creation time, so it is listed first as row 0.
  ASSERT_TRUE(vault::save_memory(sample_memory("mem_a", vault::MemoryKind::Reflection, "A long account",
                                               "2026-03-02T10:00:00+00:00", long_text))
                  .ok());
  ASSERT_TRUE(vault::save_memory(sample_memory("mem_b", vault::MemoryKind::Reflection, "Another long account",
                                               "2026-03-01T10:00:00+00:00", "Another start.\n" + long_text))
                  .ok());
  // Wires the root callbacks to the real detail handlers, so a row click opens the detail and the
  // close button closes it.
  shell_.on("open_memory", [this](const QVariantList& a) { ui::on_open_memory(shell_, a.value(0).toString()); });
  shell_.on("close_memory_detail", [this](const QVariantList&) { ui::on_close_memory_detail(shell_); });
  w_.click("nav_pill_memories");
  ui::refresh_shell(shell_);
  ASSERT_EQ(row_titles("row_title"), (std::vector<QString>{"A long account", "Another long account"}));

  // The first memory is left scrolled to the foot of its cards.
  w_.click("memory_row_0");
  ASSERT_EQ(w_.h.get("detail_title").toString(), "A long account");
  QQuickItem* view = w_.find("detail_scroll");
  ASSERT_NE(view, nullptr);
  // The scroll view's contentItem is the flickable; contentY set to contentHeight minus its height
  // is the furthest it can scroll.
  auto* flick = view->property("contentItem").value<QQuickItem*>();
  ASSERT_NE(flick, nullptr);
  // Settles first so contentHeight reflects the laid-out cards before the scroll position is
  // computed.
  w_.settle();
  flick->setProperty("contentY", flick->property("contentHeight").toReal() - flick->height());
  w_.settle();
  // Checks that the scroll took effect: the content card has moved more than 200 pixels above the
  // view's top.
  ASSERT_LT(w_.scene_rect(w_.find("detail_content_card")).top(), w_.scene_rect(view).top() - 200);
  w_.click("detail_close_button");
  ASSERT_FALSE(w_.h.get("detail_open").toBool());

  // The next one opens with the start of its content at the top of the view.
  w_.click("memory_row_1");
  ASSERT_EQ(w_.h.get("detail_title").toString(), "Another long account");
  const QRectF shown_area = w_.scene_rect(view);
  // The card's top sits at the view's top, so the scroll position was reset rather than carried
  // over from the first detail.
  EXPECT_EQ(w_.scene_rect(w_.find("detail_content_card")).top(), shown_area.top());
  QQuickItem* narrative = w_.find("reflection_narrative");
  ASSERT_NE(narrative, nullptr);
  EXPECT_TRUE(text_of(narrative).startsWith("Another start."));
  // The narrative's own first line is inside the visible area, not just the card edge.
  EXPECT_TRUE(shown_area.contains(w_.scene_rect(narrative).topLeft()));
  w_.h.save_png("pages_detail_reopened");
}

TEST_F(PagesWithVault, InboxAlertOnlyWhileItemsWait) {
  EXPECT_FALSE(shown(w_.find("inbox_alert")));
  // The inbox folder must exist before an item file can be written into it.
  ASSERT_TRUE(vault::ensure_inbox_dir().ok());
  const json item = {{"id", "item-1"},
                     {"source_app", "Tidemark"},
                     {"title", "Quarterly review"},
                     {"kind", "evidence"},
                     {"content", "Looks good"},
                     {"tags", json::array()},
                     {"published_at", "2026-03-03T10:00:00+00:00"}};
  // Writes one item file; the refresh that follows counts it and shows the alert.
  ASSERT_TRUE(write_file_atomic(vault::inbox_dir() / "item-1.json", item.dump()).ok());
  ui::refresh_shell(shell_);
  ASSERT_TRUE(shown(w_.find("inbox_alert")));
  EXPECT_EQ(text_of(w_.find("inbox_alert_text")).toStdString(),
            i18n::format_tr("ui.dashboard.inbox_alert", {{"count", "1"}}));
  w_.h.save_png("pages_dashboard_inbox_alert");

  std::vector<std::string> navigated;
  shell_.on("navigate", [&](const QVariantList& a) { navigated.push_back(a.value(0).toString().toStdString()); });
  // The click both raises navigate with "inbox" and sets active_page to "inbox".
  w_.click("inbox_alert_area");
  EXPECT_EQ(navigated, std::vector<std::string>{"inbox"});
  EXPECT_EQ(w_.h.get("active_page").toString(), "inbox");

  // With the file removed, switching back home and refreshing counts no waiting items, so the
  // alert is hidden again.
  fs::remove(vault::inbox_dir() / "item-1.json");
  w_.h.set("active_page", "home");
  ui::refresh_shell(shell_);
  EXPECT_FALSE(shown(w_.find("inbox_alert")));
}

}  // namespace
}  // namespace kw::test
