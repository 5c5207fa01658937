// The eleven page slots of the root window: which page exists for which active_page, fresh
// pages on every visit, the one-way and two-way links, and the callbacks each slot forwards or
// answers itself.

#include <gtest/gtest.h>

#include <QPointer>

#include "shell/shell_fixture.h"
#include "support/wait.h"

namespace kw {
namespace {

using test::ShellWindow;

// The eleven ids, in the same order as kPageTypes: the first test pairs kPageIds[i] with
// kPageTypes[i], so reordering one list without the other breaks the class-name check. Ids use
// underscores, which is why "remove-me" below must match nothing.
const QStringList kPageIds = {"home",     "memories", "feedback", "record",   "evidence", "sharing",
                              "activity", "remove_me", "about",   "settings", "inbox"};
// These are prefixes, compared with startsWith, so any suffix the QML engine adds to a component's
// class name still matches.
const QStringList kPageTypes = {"DashboardScreen", "MemoriesScreen", "FeedbackScreen",
                                "RecordScreen",    "EvidenceScreen", "SharingScreen",
                                "ActivityScreen",  "RemoveMeScreen", "AboutScreen",
                                "SettingsScreen",  "InboxScreen"};

// The pages that currently exist in page_host.
QStringList existing_pages(const ShellWindow& w) {
  // A page counts only when it is both found and visible. The result follows kPageIds order, so
  // comparing it with a one-element list also catches a second page lingering beside the expected
  // one.
  QStringList out;
  for (const QString& id : kPageIds)
    if (QQuickItem* p = w.page(id); p && p->isVisible()) out << id;
  return out;
}

// For each id, exactly that page exists, it has the expected type, and it fills page_host. Then
// ids that differ only slightly leave page_host empty.
TEST(PageSlots, ExactlyOnePageForEachIdAndNoneOtherwise) {
  ShellWindow w;
  ASSERT_TRUE(w.h.loaded());
  w.unlock();
  QQuickItem* host = w.h.find("page_host");
  ASSERT_NE(host, nullptr);
  // The content area starts 140 to the right and 63 down in the scene. Each page's own rect is
  // later compared with this one, so a page that does not fill the host fails.
  EXPECT_EQ(w.scene_rect(host), QRectF(140, 63, 960, 685));

  for (int i = 0; i < kPageIds.size(); ++i) {
    SCOPED_TRACE(kPageIds[i].toStdString());
    // Only the root property is written, with no event processing: the slot is expected to swap
    // pages synchronously.
    w.h.set("active_page", kPageIds[i]);
    EXPECT_EQ(existing_pages(w), QStringList{kPageIds[i]});
    QQuickItem* page = w.page(kPageIds[i]);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(QString(page->metaObject()->className()).startsWith(kPageTypes[i]))
        << page->metaObject()->className();
    // Every page gets the 960-wide column and the content area's height.
    EXPECT_EQ(page->property("content_width").toDouble(), 960);
    EXPECT_EQ(page->property("available_height").toDouble(), 685);
    EXPECT_EQ(w.scene_rect(page), QRectF(140, 63, 960, 685));
  }
  // Ids are compared exactly: anything else leaves page_host empty, chrome still shown.
  for (const QString& other : {QString(""), QString("Home"), QString("home "), QString("remove-me")}) {
    // The empty string, a capitalised id, a trailing space and a hyphen instead of the underscore
    // are each expected to match no slot.
    w.h.set("active_page", other);
    EXPECT_TRUE(existing_pages(w).isEmpty()) << other.toStdString();
    EXPECT_TRUE(w.h.find("header_bar")->isVisible());
    EXPECT_TRUE(w.h.find("footer_bar")->isVisible());
  }
  // Every step above only wrote properties, so no callback (not even navigate) may have been
  // logged.
  EXPECT_TRUE(w.calls.empty()) << "setting active_page raises nothing";
}

// A page left and revisited is a new object, so anything set on the old one is lost.
TEST(PageSlots, APageIsCreatedAfreshOnEveryVisit) {
  ShellWindow w;
  ASSERT_TRUE(w.h.loaded());
  w.unlock("remove_me");
  // QPointer becomes null once the page object is destroyed. That lets the wait below observe the
  // destruction, which may happen after the property write returns.
  QPointer<QQuickItem> first = w.page("remove_me");
  ASSERT_TRUE(first);
  // The page's own state (an armed confirmation) lives and dies with the page.
  first->setProperty("confirm_delete_all", true);
  w.h.set("active_page", "settings");
  test::wait_until([&first] { return first.isNull(); }, "the page left to be destroyed");
  w.h.set("active_page", "remove_me");
  QQuickItem* second = w.page("remove_me");
  ASSERT_NE(second, nullptr);
  // The new page starts from its own defaults: no armed confirmation and pending_kind_index -1.
  EXPECT_FALSE(second->property("confirm_delete_all").toBool());
  EXPECT_EQ(second->property("pending_kind_index").toInt(), -1);
}

// Each row's value changes at every step (root_before, then page_write, then root_write, then
// page_write again). Every expectation therefore sees a change rather than passing on a leftover
// value.
struct TwoWay {
  const char* page_id;
  const char* page_prop;
  const char* root_prop;
  QVariant root_before;  // written to the root before the page exists: it wins at linking
  QVariant page_write;
  QVariant root_write;
};

// Empty fixture that only carries the TwoWay parameter for TEST_P.
class TwoWayLinks : public ::testing::TestWithParam<TwoWay> {};

TEST_P(TwoWayLinks, RootWinsAtLinkingThenWritesGoBothWays) {
  const TwoWay& c = GetParam();
  ShellWindow w;
  ASSERT_TRUE(w.h.loaded());
  w.unlock("home");
  // The window starts on home, so this write reaches the root while the target page does not exist
  // yet.
  w.h.set(c.root_prop, c.root_before);
  w.h.set("active_page", c.page_id);
  QQuickItem* page = w.page(c.page_id);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->property(c.page_prop), c.root_before);
  // The page's own initial value must not overwrite the root's when the link is made.
  EXPECT_EQ(w.h.get(c.root_prop), c.root_before) << "the page's default is not written back";

  page->setProperty(c.page_prop, c.page_write);  // the page writes (typing, a tab click)
  // The page-to-root direction is read only after events are processed, while the root-to-page
  // direction in the next step is expected at once.
  w.h.process_events();
  EXPECT_EQ(w.h.get(c.root_prop), c.page_write);

  w.h.set(c.root_prop, c.root_write);  // then a handler writes
  EXPECT_EQ(page->property(c.page_prop), c.root_write);

  // Writing the page after a handler wrote the root must still reach the root: neither write may
  // have cut the link.
  page->setProperty(c.page_prop, c.page_write);  // and the page again: the link still holds
  w.h.process_events();
  EXPECT_EQ(w.h.get(c.root_prop), c.page_write);

  // Leaving and coming back shows what the root kept.
  w.h.set("active_page", "home");
  // This visit creates a fresh page, so the value it shows can only come from what the root kept.
  w.h.set("active_page", c.page_id);
  EXPECT_EQ(w.page(c.page_id)->property(c.page_prop), c.page_write);
}

INSTANTIATE_TEST_SUITE_P(
    Shell, TwoWayLinks,
    ::testing::Values(
        TwoWay{"memories", "title_text", "new_memory_title", "Draft", "Typed", "Reset"},
        TwoWay{"memories", "description_text", "new_memory_description", "D", "Typed", ""},
        TwoWay{"memories", "tags_text", "new_memory_tags", "a, b", "c", ""},
        TwoWay{"memories", "source_text", "new_memory_source", "manual", "notes", "manual"},
        TwoWay{"memories", "form_kind", "new_memory_kind", "reflection", "snapshot", "achievement"},
        TwoWay{"feedback", "message", "feedback_message", "Hello", "Hello there", ""},
        TwoWay{"about", "active_tab", "about_active_tab", "manifest", "connections", "support"},
        TwoWay{"about", "selected_package", "about_selected_package", 2, 0, -1},
        TwoWay{"inbox", "inbox_tab", "inbox_tab", "compose", "outbound", "inbound"},
        TwoWay{"inbox", "inbox_selected_index", "inbox_selected_index", 1, 3, -1},
        TwoWay{"inbox", "compose_source", "compose_source", "story", "memories", "story"},
        TwoWay{"inbox", "compose_selected_id", "compose_selected_id", "mem_1", "mem_2", ""},
        TwoWay{"inbox", "compose_to", "compose_to", "Ada", "Grace", ""},
        TwoWay{"inbox", "compose_note", "compose_note", "n1", "n2", ""}),
    [](const auto& info) {
      // Test names are page id plus property, e.g. "memories_title_text". Each row uses a
      // different property within its page, so the names stay unique and contain only letters and
      // underscores.
      return std::string(info.param.page_id) + "_" + info.param.page_prop;
    });

TEST(PageSlots, RootDefaultsWinOverPageDefaults) {
  // The inbox page's own defaults equal the root's; the root's value must win even where a
  // page would start otherwise, and the window's defaults stay untouched by a visit.
  ShellWindow w;
  ASSERT_TRUE(w.h.loaded());
  w.unlock("inbox");
  // Read after visiting the inbox page: the root's inbox values are still its own defaults.
  EXPECT_EQ(w.h.get("inbox_tab").toString(), "inbound");
  EXPECT_EQ(w.h.get("inbox_selected_index").toInt(), -1);
  EXPECT_EQ(w.h.get("compose_source").toString(), "memories");
  w.h.set("active_page", "memories");
  // The root's values for the memories form are shown, not whatever the page would start with.
  EXPECT_EQ(w.page("memories")->property("source_text").toString(), "manual");
  EXPECT_EQ(w.page("memories")->property("form_kind").toString(), "achievement");
  w.h.set("active_page", "about");
  EXPECT_EQ(w.page("about")->property("active_tab").toString(), "support");
  EXPECT_EQ(w.page("about")->property("selected_package").toInt(), -1);
}

// A root-to-page link only: the page never writes these properties back.
struct OneWay {
  const char* page_id;
  const char* page_prop;
  const char* root_prop;
};

TEST(PageSlots, OneWayLinksFollowTheRootWhileThePageIsShown) {
  // Some root properties feed more than one page (current_page_title reaches both sharing and
  // about), so each pairing is listed separately.
  const OneWay cases[] = {
      {"home", "lock_label", "dashboard_lock"},          {"home", "vault_info", "vault_id_line"},
      {"home", "inbox_alert", "dashboard_inbox_alert"},  {"memories", "page_body", "page_memories_body"},
      {"memories", "filter", "memories_filter"},         {"feedback", "save_label", "feedback_save_label"},
      {"record", "page_title", "page_record_title"},     {"evidence", "page_body", "current_page_body"},
      {"sharing", "page_title", "current_page_title"},   {"activity", "col_reference", "activity_col_reference"},
      {"remove_me", "step4_hint", "remove_step4_hint"},  {"about", "title", "current_page_title"},
      {"about", "tab_connections", "about_tab_connections"}, {"settings", "body", "settings_body"},
      {"settings", "remove_open", "settings_remove_open"}, {"inbox", "page_title", "page_inbox_title"},
      {"inbox", "inbox_detail_content", "inbox_detail_content"}};
  ShellWindow w;
  ASSERT_TRUE(w.h.loaded());
  w.unlock();
  for (const OneWay& c : cases) {
    SCOPED_TRACE(std::string(c.page_id) + "." + c.page_prop);
    // The value names its own root property, e.g. "before dashboard_lock". A page still showing an
    // earlier case's value therefore cannot pass.
    w.h.set(c.root_prop, QString("before %1").arg(c.root_prop));
    // Consecutive cases on the same page write the same active_page again, so that page stays in
    // place.
    w.h.set("active_page", c.page_id);
    QQuickItem* page = w.page(c.page_id);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->property(c.page_prop).toString(), QString("before %1").arg(c.root_prop));
    w.h.set(c.root_prop, QString("after"));
    EXPECT_EQ(page->property(c.page_prop).toString(), "after");
    // Same pointer: the slot follows the text change on the existing page instead of rebuilding
    // it.
    EXPECT_EQ(w.page(c.page_id), page) << "a text change does not recreate the page";
  }
  // Lists and counters too.
  w.h.set("active_page", "sharing");
  // Only the list length and the counter are checked, not the content of the entries.
  QVariantList rules{QVariantMap{{"id", "m1"}, {"title", "T"}}};
  w.h.set("sharing_rules", rules);
  w.h.set("sharing_shared_count", 4);
  EXPECT_EQ(w.page("sharing")->property("sharing_rules").toList().size(), 1);
  EXPECT_EQ(w.page("sharing")->property("sharing_shared_count").toInt(), 4);
}

// Arguments are either absent, an int or a QString: those are the only three cases raise is called
// with.
struct Forward {
  const char* page_id;
  const char* page_signal;
  QVariant arg;  // invalid: no argument
  const char* root_callback;
};

TEST(PageSlots, PageCallbacksReachTheRootUnchanged) {
  // Several page signals reach a root callback with a different name (set_filter becomes
  // filter_memories, clear_log becomes clear_activity, change_language becomes change_locale), so
  // this table fixes the mapping.
  const Forward cases[] = {
      {"home", "lock_vault", {}, "lock_vault"},
      {"memories", "open_memory", QString("mem_1_2"), "open_memory"},
      {"memories", "set_filter", QString("reflection"), "filter_memories"},
      {"memories", "store_memory", {}, "store_memory"},
      {"feedback", "submit", {}, "submit_feedback"},
      {"record", "open_artifact", 3, "open_artifact"},
      {"record", "reflect", {}, "reflect"},
      {"record", "update_intent", {}, "update_intent"},
      {"sharing", "toggle_share", 2, "toggle_share"},
      {"activity", "clear_log", {}, "clear_activity"},
      {"remove_me", "export_backup", {}, "export_memories"},
      {"remove_me", "delete_kind", 4, "delete_kind"},
      {"remove_me", "delete_all", {}, "delete_all_memories"},
      {"remove_me", "destroy_vault", {}, "destroy_vault"},
      {"settings", "change_language", QString("fr"), "change_locale"},
      {"inbox", "accept_inbox_item", QString("item-7"), "accept_inbox_item"},
      {"inbox", "accept_all_inbox", {}, "accept_all_inbox"},
      {"inbox", "reject_inbox_item", QString("item-8"), "reject_inbox_item"},
      {"inbox", "select_inbox_item", 1, "select_inbox_item"},
      {"inbox", "compose_source_selected", QString("story"), "compose_source_selected"},
      {"inbox", "send_message", {}, "send_message"}};
  ShellWindow w;
  ASSERT_TRUE(w.h.loaded());
  w.unlock();
  for (const Forward& c : cases) {
    SCOPED_TRACE(std::string(c.page_id) + "." + c.page_signal);
    w.h.set("active_page", c.page_id);
    QQuickItem* page = w.page(c.page_id);
    ASSERT_NE(page, nullptr);
    // Cleared after switching page so only the raised signal's calls are counted.
    w.calls.clear();
    bool raised = false;
    // Q_ARG needs a static type, so the variant's type picks the call. For example, open_artifact
    // with 3 is raised with an int, and set_filter with "reflection" with a QString.
    if (!c.arg.isValid()) {
      raised = ShellWindow::raise(page, c.page_signal);
    } else if (c.arg.typeId() == QMetaType::Int) {
      raised = ShellWindow::raise(page, c.page_signal, Q_ARG(int, c.arg.toInt()));
    } else {
      raised = ShellWindow::raise(page, c.page_signal, Q_ARG(QString, c.arg.toString()));
    }
    // invokeMethod returns false when the page has no member of that name taking that argument
    // type, so a renamed signal fails here.
    ASSERT_TRUE(raised);
    w.h.process_events();
    // Exactly one call: the slot forwards once and raises nothing else.
    ASSERT_EQ(w.calls.size(), 1u);
    EXPECT_EQ(w.calls[0].name, c.root_callback);
    if (c.arg.isValid()) {
      ASSERT_EQ(w.calls[0].args.size(), 1);
      // Compared as strings, so int 3 matches whether the callback received it as an int or as
      // "3".
      EXPECT_EQ(w.calls[0].args[0].toString(), c.arg.toString());
    } else {
      EXPECT_TRUE(w.calls[0].args.isEmpty());
    }
    EXPECT_EQ(w.h.get("active_page").toString(), c.page_id) << "a forward changes no page";
  }
}

// A page that asks to go elsewhere gets active_page changed first and navigate raised second.
TEST(PageSlots, DashboardAndAboutSetThePageBeforeNavigating) {
  struct Case {
    const char* from;
    const char* signal;
    // When arg is empty the signal is raised with no argument, and the target is fixed by the
    // signal itself.
    QString arg;  // empty: no argument
    QString to;
  };
  const Case cases[] = {{"home", "open_page", "memories", "memories"},
                        {"home", "open_page", "record", "record"},
                        {"home", "open_page", "activity", "activity"},
                        {"home", "open_page", "settings", "settings"},
                        {"home", "open_inbox", "", "inbox"},
                        {"about", "open_feedback", "", "feedback"}};
  ShellWindow w;
  ASSERT_TRUE(w.h.loaded());
  w.unlock();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + "." + c.signal);
    w.h.set("active_page", c.from);
    QPointer<QQuickItem> page = w.page(c.from);
    ASSERT_TRUE(page);
    w.calls.clear();
    ASSERT_TRUE(c.arg.isEmpty() ? ShellWindow::raise(page, c.signal)
                                : ShellWindow::raise(page, c.signal, Q_ARG(QString, c.arg)));
    // No events are processed before this check: with the direct call, navigate must be raised
    // while the signal is being handled.
    ASSERT_EQ(w.names(), std::vector<std::string>{"navigate"});
    EXPECT_EQ(w.calls[0].args.value(0).toString(), c.to);
    // The fixture logs active_page at the moment of the callback, so this shows the page was
    // switched before navigate.
    EXPECT_EQ(w.calls[0].active_page, c.to) << "active_page is set before navigate is raised";
    // The page that raised the signal is replaced and destroyed, and the target page alone
    // remains.
    test::wait_until([&page] { return page.isNull(); }, "the page left to be destroyed");
    EXPECT_EQ(existing_pages(w), QStringList{c.to});
  }
}

// This link switches active_page itself and raises no callback at all, not even navigate.
TEST(PageSlots, SettingsOpensRemoveMeWithoutNavigating) {
  ShellWindow w;
  ASSERT_TRUE(w.h.loaded());
  w.unlock("settings");
  QPointer<QQuickItem> settings = w.page("settings");
  ASSERT_TRUE(ShellWindow::raise(settings.data(), "open_remove_me"));
  test::wait_until([&settings] { return settings.isNull(); }, "the settings page to be destroyed");
  EXPECT_TRUE(w.calls.empty());
  EXPECT_EQ(w.h.get("active_page").toString(), "remove_me");
  EXPECT_EQ(existing_pages(w), QStringList{"remove_me"});
}

}  // namespace
}  // namespace kw
