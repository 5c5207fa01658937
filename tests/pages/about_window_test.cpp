// The about page in the program's window with the controller's texts and the shipped exchange
// packages: the tabs and their cards, the package details panel across leaving the page and
// coming back, the feedback button, and screenshots of every tab and of the open panel.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>

#include "i18n/i18n.h"
#include "pages/page_support.h"
#include "shell/shell_fixture.h"
#include "support/test_env.h"
#include "support/text_fit.h"
#include "ui/app_shell/controller.h"

namespace kw::test {
namespace {

namespace fs = std::filesystem;

class AboutInWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // The shipped translation table and packages, found in the working folder.
    fs::create_directory_symlink(source_dir() / "data", work_dir() / "data");
    i18n::reset_i18n_table_for_test();
    ui::install_controller();
    ASSERT_TRUE(w_.h.loaded());
    w_.unlock("about");
    apply_texts();
  }
  void TearDown() override { i18n::reset_i18n_table_for_test(); }

  void apply_texts() {
    app::ShellContext context;
    context.app_version = "0.3.1";
    ui::apply_shell_texts(ui::AppShell(w_.h.root()), context);
    w_.settle();
  }

  QQuickItem* page() const { return w_.page("about"); }
  QVariantMap package_row(int i) const { return w_.h.get("exchange_packages").toList().value(i).toMap(); }
  int package_count() const { return w_.h.get("exchange_packages").toList().size(); }

  ShellWindow w_;
};

TEST_F(AboutInWindow, EveryTabShowsItsCards) {
  ASSERT_NE(page(), nullptr);
  EXPECT_EQ(text_of(find_item(page(), "page_header_title")), "About Keepwell");
  struct Tab {
    const char* id;
    std::vector<const char*> cards;
    QStringList headings;
  };
  const Tab tabs[] = {
      {"principles", {"principle_card"}, {"Person-Centered by Design", "The Whole Person, Not Just Credentials",
                                          "Abundance Over Scarcity", "Open by Default"}},
      {"manifest", {"manifest_card", "vocabulary_card"}, {"The Keepwell Manifest", "Vocabulary Reference"}},
      {"connections", {"endpoint_card", "packages_card"}, {"RDF Exchange Endpoint"}},
      {"support", {"mission_card", "maker_card", "support_card"},
       {"Your Memory Vault", "Built by Meridianum", "We Want to Hear From You"}},
  };
  for (const Tab& tab : tabs) {
    SCOPED_TRACE(tab.id);
    w_.click(QStringLiteral("tab_") + tab.id);
    EXPECT_EQ(w_.h.get("about_active_tab").toString(), tab.id);
    QQuickItem* body = find_item(page(), QStringLiteral("about_%1_tab").arg(tab.id));
    ASSERT_NE(body, nullptr);
    for (const char* card : tab.cards) EXPECT_TRUE(shown(find_item(body, card))) << card;
    QStringList headings;
    for (QQuickItem* h : find_items(body, "about_heading")) headings << text_of(h);
    EXPECT_EQ(headings, tab.headings);
    w_.h.save_png(QStringLiteral("about_window_%1").arg(tab.id));
  }

  // The connections tab lists every shipped package in the controller's order.
  w_.click("tab_connections");
  ASSERT_GT(package_count(), 0);
  for (int i = 0; i < package_count(); ++i) {
    QQuickItem* row = find_item(page(), QStringLiteral("package_row_%1").arg(i));
    ASSERT_NE(row, nullptr) << i;
    EXPECT_EQ(text_of(find_item(row, "package_name")), package_row(i)["name"].toString());
    EXPECT_EQ(find_item(row, "group_header") != nullptr, package_row(i)["starts_group"].toBool()) << i;
  }
}

// The vocabulary reference names each standard by the namespace address it publishes; the
// platform's own vocabulary keeps an address of its own.
TEST_F(AboutInWindow, ManifestNamesEachVocabularyByItsNamespaceAddress) {
  w_.click("tab_manifest");
  QQuickItem* body = find_item(page(), "about_manifest_tab");
  ASSERT_NE(body, nullptr);
  const QStringList names = {"Lodestar Vocabulary  (vocab/terms)",
                             "CEDS  (Common Education Data Standards)",
                             "CTDL  (Credential Transparency Description Language)",
                             "CTDL-ASN  (Achievement Standards Network)"};
  const QStringList addresses = {"https://lodestar.example/vocab/terms/", "https://ceds.ed.gov/",
                                 "https://purl.org/ctdl/terms/", "https://purl.org/ctdlasn/terms/"};
  QStringList shown_names, shown_addresses;
  for (QQuickItem* name : find_items(body, "vocabulary_name")) shown_names << text_of(name);
  for (QQuickItem* block : find_items(body, "vocabulary_block")) {
    const QString first_line = text_of(block).section(QLatin1Char('\n'), 0, 0);
    EXPECT_TRUE(first_line.startsWith("Namespace: ")) << first_line.toStdString();
    shown_addresses << first_line.mid(QStringLiteral("Namespace: ").size());
  }
  EXPECT_EQ(shown_names, names);
  EXPECT_EQ(shown_addresses, addresses);
  w_.h.save_png("about_window_manifest_vocabularies");
}

TEST_F(AboutInWindow, SelectedPackageOpensThePanelAndSurvivesLeavingThePage) {
  w_.click("tab_connections");
  const int last = package_count() - 1;
  ASSERT_GE(last, 1);
  // The last row may lie below the visible area: bring it into view first.
  QQuickItem* row = find_item(page(), QStringLiteral("package_row_%1").arg(last));
  QQuickItem* flick = find_item(page(), "about_connections_tab")->property("contentItem").value<QQuickItem*>();
  flick->setProperty("contentY", flick->property("contentHeight").toDouble() - flick->height());
  w_.settle();
  w_.h.click(find_item(row, "package_line"));
  EXPECT_EQ(w_.h.get("about_selected_package").toInt(), last);
  auto expect_panel_of = [&](int i) {
    QQuickItem* panel = find_item(page(), "package_details");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(text_of(find_item(panel, "details_name")), package_row(i)["name"].toString());
    EXPECT_EQ(text_of(find_item(panel, "details_type")), package_row(i)["type"].toString());
    EXPECT_EQ(text_of(find_item(panel, "details_scopes")), package_row(i)["scopes"].toString());
    EXPECT_EQ(text_of(find_item(panel, "details_description")), package_row(i)["description"].toString());
  };
  expect_panel_of(last);
  w_.h.save_png("about_window_package_details");

  // The window's navigation stays usable; coming back shows the same tab and panel.
  w_.click("nav_pill_home");
  EXPECT_EQ(w_.h.get("active_page").toString(), "home");
  EXPECT_EQ(page(), nullptr);
  w_.click("nav_pill_about");
  ASSERT_NE(page(), nullptr);
  EXPECT_EQ(page()->property("active_tab").toString(), "connections");
  expect_panel_of(last);

  // A click on the backdrop, here over another tab's button, closes it and changes nothing
  // else.
  w_.click("tab_principles");
  EXPECT_EQ(w_.h.get("about_selected_package").toInt(), -1);
  EXPECT_EQ(find_item(page(), "package_details"), nullptr);
  EXPECT_EQ(w_.h.get("about_active_tab").toString(), "connections");
  QQuickItem* first = find_item(page(), "package_row_0");
  // Now the row itself takes the click, and the close circle closes again.
  w_.h.click(find_item(first, "package_line"));
  expect_panel_of(0);
  w_.click("details_close");
  EXPECT_EQ(w_.h.get("about_selected_package").toInt(), -1);
  EXPECT_EQ(find_item(page(), "package_details"), nullptr);
}

TEST_F(AboutInWindow, EveryTextFitsInEachLanguage) {
  for (const char* lang : {"en", "es", "fr", "de"}) {
    SCOPED_TRACE(lang);
    ::setenv("KW_LANG", lang, 1);
    apply_texts();
    w_.h.set("about_selected_package", -1);
    for (const char* tab : {"support", "principles", "manifest", "connections"}) {
      SCOPED_TRACE(tab);
      w_.click(QStringLiteral("tab_") + tab);
      const QStringList faults = text_fit_faults(page());
      EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
      if (std::string(lang) != "en") w_.h.save_png(QStringLiteral("about_window_%1_%2").arg(tab, lang));
    }
    // The panel of every package.
    for (int i = 0; i < package_count(); ++i) {
      w_.h.set("about_selected_package", i);
      w_.settle();
      QQuickItem* panel = find_item(page(), "package_details");
      ASSERT_NE(panel, nullptr);
      const QStringList faults = text_fit_faults(panel);
      EXPECT_TRUE(faults.isEmpty()) << package_row(i)["name"].toString().toStdString() << ": "
                                    << faults.join("\n").toStdString();
    }
  }
  // The translated tab labels are the window's; the fixed texts stay English.
  EXPECT_EQ(text_of(find_item(w_.find("tab_connections"), "tab_label")), "Verbindungen");
  w_.h.set("about_selected_package", -1);
  w_.click("tab_principles");
  EXPECT_EQ(text_of(find_items(page(), "about_heading").front()), "Person-Centered by Design");
}

TEST_F(AboutInWindow, ShareYourFeedbackOpensTheFeedbackPage) {
  w_.click("tab_principles");
  w_.click("tab_support");
  w_.calls.clear();
  w_.click("feedback_button");
  EXPECT_EQ(w_.h.get("active_page").toString(), "feedback");
  ASSERT_EQ(w_.names(), std::vector<std::string>{"navigate"});
  EXPECT_EQ(w_.calls[0].args.value(0).toString(), "feedback");
  EXPECT_EQ(w_.calls[0].active_page, "feedback") << "the page is switched before navigate";
  EXPECT_NE(w_.page("feedback"), nullptr);
  EXPECT_EQ(page(), nullptr);
  // Back on the about page, the tab chosen before is shown again.
  w_.click("nav_pill_about");
  EXPECT_EQ(page()->property("active_tab").toString(), "support");
}

}  // namespace
}  // namespace kw::test
