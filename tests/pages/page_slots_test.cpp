// The dashboard and memories pages inside the root window: what the slots link and forward,
// driven by mouse and keys as the owner would.

#include <gtest/gtest.h>

#include <QPointer>

#include "pages/page_support.h"
#include "shell/shell_fixture.h"
#include "support/wait.h"

namespace kw::test {
namespace {

// Sets every dashboard text the home page binds, so each label can be checked against the exact
// root value. Callers set them before unlock, so the page finds them already in place when it is
// made.
void set_dashboard_texts(QmlHarness& h) {
  h.set("owner_name", "Ada Lovelace");
  h.set("vault_id_line", "ID: 3f2a9c1e...  -  Created: 2026-03-01T09:00:00+00:00");
  h.set("dashboard_lock", "🔒 Lock");
  h.set("dashboard_inbox_detail", "Review them before anything enters your vault.");
  h.set("vault_header", "Your Vault");
  h.set("dashboard_recent_activity", "Recent Memories");
  h.set("dashboard_recent_activity_empty", "No memories yet.");
  h.set("dashboard_view_all", "View all memories →");
  h.set("dashboard_quick_actions", "Quick Actions");
  h.set("dashboard_quick_memories", "Add a Memory");
  h.set("dashboard_quick_profile", "My Story");
  h.set("dashboard_quick_activity", "Activity Log");
  h.set("dashboard_quick_settings", "Settings");
  // Each kind gets a key and a label from its name alone, with the label's first letter
  // upper-cased: "evidence" gives the key "kind_evidence" with the text "Evidence".
  for (const char* kind : {"achievement", "evidence", "reflection", "aspiration", "snapshot",
                           "connection"}) {
    h.set((std::string("kind_") + kind).c_str(), QString(kind).replace(0, 1, QString(kind[0]).toUpper()));
  }
}

// Changes root properties after the home page exists and checks that the same page object follows
// each change without raising any callback.
TEST(HomeSlot, FollowsTheRootWithoutRecreatingThePage) {
  ShellWindow w;
  ASSERT_TRUE(w.h.loaded());
  set_dashboard_texts(w.h);
  w.unlock("home");
  // A QPointer turns null if the item is destroyed, so the last comparison catches a destroyed
  // page as well as a replaced one.
  QPointer<QQuickItem> page = w.page("home");
  ASSERT_TRUE(page);
  EXPECT_EQ(text_of(w.find("owner_name_text")), "Ada Lovelace");
  EXPECT_EQ(text_of(w.find("vault_info_text")), "ID: 3f2a9c1e...  -  Created: 2026-03-01T09:00:00+00:00");

  // The alert is hidden while dashboard_inbox_alert is empty and shown while it holds text;
  // clearing it further down hides it again.
  EXPECT_FALSE(shown(w.find("inbox_alert")));
  w.h.set("dashboard_inbox_alert", "📥 2 waiting in your inbox");
  EXPECT_TRUE(shown(w.find("inbox_alert")));
  EXPECT_EQ(text_of(w.find("inbox_alert_text")), "📥 2 waiting in your inbox");
  w.h.set("stat_total", "3");
  w.h.set("stat_evidence", "2");
  // The title joins vault_header and stat_total: "Your Vault" with "3" gives "Your Vault (3)".
  EXPECT_EQ(text_of(w.find("vault_title_text")), "Your Vault (3)");
  EXPECT_EQ(w.find("stat_card_evidence")->property("count").toString(), "2");
  // One recent row is enough to hide the empty card, and its title reaches recent_row_title.
  w.h.set("recent_memories", QVariantList{memory_row("m1", "Finished the marathon",
                                                     "Achievement - 2026-03-04T10:00:00+00:00")});
  EXPECT_FALSE(shown(w.find("recent_empty_card")));
  EXPECT_EQ(text_of(w.find("recent_row_title")), "Finished the marathon");
  w.h.set("dashboard_inbox_alert", "");
  EXPECT_FALSE(shown(w.find("inbox_alert")));
  EXPECT_EQ(page.data(), w.page("home"));
  // Every change here came from the root, so the page must not have raised anything back.
  EXPECT_TRUE(w.calls.empty());
}

// Each control gets a fresh window, so calls holds only the record of that one click.
TEST(HomeSlot, NavigationSetsThePageThenRaisesNavigateOnce) {
  const std::pair<const char*, const char*> targets[] = {{"inbox_alert_area", "inbox"},
                                                         {"quick_memories", "memories"},
                                                         {"quick_profile", "record"},
                                                         {"quick_activity", "activity"},
                                                         {"quick_settings", "settings"}};
  for (const auto& [control, page_id] : targets) {
    SCOPED_TRACE(control);
    ShellWindow w;
    ASSERT_TRUE(w.h.loaded());
    set_dashboard_texts(w.h);
    // The alert needs text to be shown; without it inbox_alert_area would raise nothing, as the
    // end of this test checks.
    w.h.set("dashboard_inbox_alert", "📥 1 waiting in your inbox");
    w.unlock("home");
    w.click(control);
    EXPECT_EQ(w.h.get("active_page").toString(), page_id);
    ASSERT_EQ(w.names(), std::vector<std::string>{"navigate"});
    EXPECT_EQ(w.calls[0].args.value(0).toString(), page_id);
    // Each recorded call keeps the active_page value from the moment it was raised, so equality
    // proves the page switched before navigate fired.
    EXPECT_EQ(w.calls[0].active_page, page_id) << "the page is set before navigate is raised";
  }

  ShellWindow w;
  ASSERT_TRUE(w.h.loaded());
  set_dashboard_texts(w.h);
  w.unlock("home");
  // Lock raises only lock_vault and leaves active_page at "home".
  w.click("lock_button");
  EXPECT_EQ(w.names(), std::vector<std::string>{"lock_vault"});
  EXPECT_EQ(w.h.get("active_page").toString(), "home");
  // Without an alert its place raises nothing.
  w.click("inbox_alert_slot");
  // Still only the lock_vault call.
  EXPECT_EQ(w.calls.size(), 1u);
}

// The form fields are bound to root properties in both directions, so typed text lives on the root
// and outlasts the page that showed it.
TEST(MemoriesSlot, FormIsLinkedBothWaysAndSurvivesAPageSwitch) {
  ShellWindow w;
  ASSERT_TRUE(w.h.loaded());
  w.h.set("memories_option_evidence", "Evidence");
  w.unlock("memories");
  // The root's defaults reach the new page.
  EXPECT_EQ(text_of(w.find("source_input")), "manual");
  // The achievement chip is active because of the root's default new_memory_kind, not because
  // anything was clicked.
  EXPECT_TRUE(w.find("kind_chip_achievement")->property("active").toBool());

  w.click("title_input");
  w.h.type_text("Ran a marathon");
  // Typing writes through to the root at once, not only when the form is stored.
  EXPECT_EQ(w.h.get("new_memory_title").toString(), "Ran a marathon");
  w.click("tags_input");
  w.h.type_text("run, health");
  EXPECT_EQ(w.h.get("new_memory_tags").toString(), "run, health");
  w.click("description_input");
  w.h.type_text("42 km");
  w.click("kind_chip_evidence");
  EXPECT_EQ(w.h.get("new_memory_kind").toString(), "evidence");
  // Enter in an input stores nothing.
  w.h.key(Qt::Key_Return);
  w.h.key(Qt::Key_Enter);
  // Neither Return nor Enter raised store_memory, so a store only comes from the button.
  EXPECT_TRUE(w.calls.empty());

  // Away and back: the page is new, the form is as typed.
  QPointer<QQuickItem> first = w.page("memories");
  w.h.set("active_page", "home");
  // Waits until the old page is actually gone, so the page shown after switching back is a new
  // object that reads the root afresh.
  test::wait_until([&first] { return first.isNull(); }, "the page left to be destroyed");
  w.h.set("active_page", "memories");
  EXPECT_EQ(text_of(w.find("title_input")), "Ran a marathon");
  EXPECT_EQ(text_of(w.find("tags_input")), "run, health");
  EXPECT_EQ(text_of(w.find("description_input")), "42 km");
  EXPECT_TRUE(w.find("kind_chip_evidence")->property("active").toBool());

  // A text the controller sets while the page is shown appears at once, typed text stays.
  w.h.set("memories_field_title", "Title");
  EXPECT_EQ(text_of(w.find("title_caption")), "Title");
  EXPECT_EQ(text_of(w.find("title_input")), "Ran a marathon");

  // The controller's reset after a store empties the inputs and highlights achievement again.
  w.h.set("new_memory_title", "");
  w.h.set("new_memory_description", "");
  w.h.set("new_memory_tags", "");
  w.h.set("new_memory_source", "manual");
  w.h.set("new_memory_kind", "achievement");
  w.h.set("new_memory_status", "Memory stored in your vault.");
  EXPECT_EQ(text_of(w.find("title_input")), "");
  EXPECT_EQ(text_of(w.find("source_input")), "manual");
  EXPECT_TRUE(w.find("kind_chip_achievement")->property("active").toBool());
  EXPECT_EQ(text_of(w.find("status_line")), "Memory stored in your vault.");
  // The success colour shows while new_memory_error is unset; setting it in the next test gives
  // "#D44040".
  EXPECT_EQ(color_of(w.find("status_line")), "#C9A84C");
}

// Checks that chips, store and rows only raise root callbacks with their arguments, and that the
// page changes no root state itself.
TEST(MemoriesSlot, ChipsStoreAndRowsRaiseTheRootCallbacks) {
  ShellWindow w;
  ASSERT_TRUE(w.h.loaded());
  w.h.set("memories_store_button", "Store in Vault");
  w.h.set("kind_reflection", "Reflection");
  w.h.set("kind_all", "All");
  w.unlock("memories");

  w.click("filter_chip_reflection");
  // The chip raises filter_memories with its kind but does not set memories_filter itself.
  ASSERT_EQ(w.names(), std::vector<std::string>{"filter_memories"});
  EXPECT_EQ(w.calls[0].args.value(0).toString(), "reflection");
  // The highlight follows the root's filter only.
  EXPECT_TRUE(w.find("filter_chip_all")->property("active").toBool());
  w.h.set("memories_filter", "reflection");
  EXPECT_TRUE(w.find("filter_chip_reflection")->property("active").toBool());

  w.click("store_button");
  // Names come in call order, so the store call follows the earlier filter call.
  EXPECT_EQ(w.names(), (std::vector<std::string>{"filter_memories", "store_memory"}));

  w.h.set("memory_rows", QVariantList{memory_row("mem_1_2", "One"), memory_row("mem_3_4", "Two")});
  w.h.set("memories_list_title", "Reflections (2)");
  EXPECT_EQ(text_of(w.find("list_title_line")), "Reflections (2)");
  // Rows count from zero, so memory_row_1 is the second row and open_memory carries "mem_3_4".
  w.click("memory_row_1");
  ASSERT_EQ(w.calls.size(), 3u);
  EXPECT_EQ(w.calls[2].name, "open_memory");
  EXPECT_EQ(w.calls[2].args.value(0).toString(), "mem_3_4");

  w.h.set("new_memory_error", true);
  w.h.set("new_memory_status", "The memory could not be stored.");
  // The same status text turns to the error colour once new_memory_error is true.
  EXPECT_EQ(color_of(w.find("status_line")), "#D44040");
  EXPECT_EQ(w.page("memories")->width(), 960);
}

}  // namespace
}  // namespace kw::test
