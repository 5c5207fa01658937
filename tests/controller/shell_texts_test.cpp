// The window texts from a marker translation table: every keyed property, the composed texts,
// the page header, navigation, and the language change with its save failure.
#include <gtest/gtest.h>

#include <QStringList>
#include <set>

#include "controller/controller_support.h"
#include "i18n/i18n.h"
#include "i18n/locale_change.h"
#include "ui/app_shell/vault_panel.h"
#include "vault/identity.h"

namespace kw::ui {
namespace {

using test::marker;

// The root property of a keyed text.
QByteArray property_of(const std::string& key) {
  // The vault header key is the only one whose property name is not the one property_name_for_key
  // gives.
  if (key == "ui.dashboard.vault_header") return "vault_header";
  return property_name_for_key(key).toUtf8();
}

// Fixture whose table turns each key into a marker made of the locale and the key, so a test can
// tell which key, and which language, filled a property.
class ShellTextsTest : public test::ControllerFixture {
 protected:
  // Every "ui." key of the table whose property the root declares, with its marker; the keys
  // of the composed texts, which share their property's name, are left out.
  std::map<std::string, std::string> keyed(const std::string& locale) {
    // These keys share their property's name, but the property holds the marker joined with a
    // value such as a version or a path, so the plain marker would never match.
    static const std::set<std::string> composed = {"ui.version", "ui.settings.body",
                                                   "ui.language.selected",
                                                   "ui.dashboard.inbox_alert"};
    std::map<std::string, std::string> out;
    for (const auto& [key, en] : test::shipped_english()) {
      if (!key.starts_with("ui.") || composed.count(key)) continue;
      // Keys whose property the root does not declare are skipped, so the expected map holds only
      // texts the window can show.
      if (!harness_->has(property_of(key).constData())) continue;
      out[key] = marker(locale, key, en);
    }
    return out;
  }

  // Checks each property against its marker, streaming the key so a failure names it.
  void expect_keyed_texts(const std::string& locale) {
    for (const auto& [key, want] : keyed(locale)) {
      EXPECT_EQ(text(property_of(key).constData()).toStdString(), want) << key;
    }
  }
};

TEST_F(ShellTextsTest, EveryKeyedPropertyGetsItsText) {
  // No callbacks are registered here; only the text pass itself runs.
  apply_shell_texts(shell_, context_);
  // The window declares 172 keyed texts; each one receives the text of its key.
  EXPECT_EQ(keyed("en").size(), 172u);
  expect_keyed_texts("en");
  EXPECT_EQ(text("vault_header"), "en:ui.dashboard.vault_header");
  // Composed texts are the marker with the value appended directly, here the version string, in
  // both places that show it.
  EXPECT_EQ(text("version"), "en:ui.version0.3.1");
  EXPECT_EQ(text("about_version"), "en:ui.version0.3.1");
  // The settings body ends with the data folder of the test context.
  EXPECT_EQ(text("settings_body"), "en:ui.settings.body/home/owner/.keepwell");
  EXPECT_EQ(text("language_selected").toStdString(),
            "en:ui.language.selected" + i18n::resolve_locale());
  EXPECT_EQ(text("diagnostics_line"), "en:ui.diagnostics.clean");
  // The three privacy labels are joined by single spaces.
  EXPECT_EQ(text("privacy_labels"),
            "en:privacy.lock_label en:privacy.grant_label en:privacy.audit_label");
  EXPECT_EQ(text("workflow_summary"),
            "en:ui.workflow.templateen:workflow.stage.captureen:workflow.stage.share");
  EXPECT_EQ(text("workspace_summary"), "en:ui.workspace.summary.template5");
  // Each lane reads "title: summary" and lanes are separated by a blank line; the trailing 5 of
  // the summary above matches these five lanes.
  const QString lanes =
      "en:workspace.dashboard.title: en:workspace.dashboard.summary\n\n"
      "en:workspace.record.title: en:workspace.record.summary\n\n"
      "en:workspace.evidence.title: en:workspace.evidence.summary\n\n"
      "en:workspace.privacy.title: en:workspace.privacy.summary\n\n"
      "en:workspace.connections.title: en:workspace.connections.summary";
  EXPECT_EQ(text("workspace_lanes_text"), lanes);
  // The window starts with no page: the dashboard, with its header.
  EXPECT_EQ(text("active_page"), "home");
  EXPECT_EQ(text("current_page_title"), "en:ui.page.home.title");
  // The home body is the workspace summary, a blank line, then the lanes.
  EXPECT_EQ(text("current_page_body"), "en:ui.workspace.summary.template5\n\n" + lanes);
  EXPECT_EQ(text("trust_line"), "en:ui.trust.templateen:ui.trust.state.empty0");
  // With an empty inbox the count is 0 and the plural word is used.
  EXPECT_EQ(text("inbox_count_text"), "en:ui.inbox.count_summary0en:ui.inbox.word_plural");
  EXPECT_EQ(text("memories_list_title"), "en:ui.memories.all_title (0)");
  EXPECT_EQ(harness_->get("feedback_categories").toStringList(),
            (QStringList{"en:ui.feedback.category_general", "en:ui.feedback.category_bug",
                         "en:ui.feedback.category_feature", "en:ui.feedback.category_usability",
                         "en:ui.feedback.category_privacy"}));
  EXPECT_EQ(list("exchange_packages").size(), 0);  // no package file in the test's folder
}

// A recovered context with a time shows that time after the marker; without one the line ends in
// "unknown".
TEST_F(ShellTextsTest, DiagnosticsLineTellsARecovery) {
  apply_shell_texts(shell_, test::test_context(true, "2026-03-04T10:00:00+00:00"));
  EXPECT_EQ(text("diagnostics_line"), "en:ui.diagnostics.recovered_at2026-03-04T10:00:00+00:00");
  apply_shell_texts(shell_, test::test_context(true));
  EXPECT_EQ(text("diagnostics_line"), "en:ui.diagnostics.recovered_atunknown");
}

// Stale values are planted in the data properties to show that the text pass resets each of them
// to its empty state.
TEST_F(ShellTextsTest, TextsPutTheDataBackToItsEmptyState) {
  harness_->set("owner_name", "Ada");
  harness_->set("stat_total", "7");
  harness_->set("stat_snapshot", "2");
  harness_->set("vault_id_line", "ID: x");
  harness_->set("memory_rows", QVariantList{QVariantMap{{"title", "t"}}});
  harness_->set("activity_rows", QVariantList{QVariantMap{{"action", "a"}}});
  harness_->set("outbound_items", QVariantList{QVariantMap{{"id", "o"}}});
  harness_->set("new_memory_title", "draft");
  harness_->set("new_memory_kind", "snapshot");
  harness_->set("language_status", "old");
  harness_->set("active_page", "remove_me");
  // Two items in the inbox folder are written so the alert and the count read from disk show 2
  // while the other data is empty.
  fs::path box = inbox();
  for (const char* id : {"a", "b"}) {
    const std::string item = std::string(R"({"id":")") + id +
                             R"(","source_app":"s","title":"t","kind":"evidence","content":null,)"
                             R"("tags":[],"published_at":"2024"})";
    ASSERT_TRUE(write_file_atomic(box / (std::string(id) + ".json"), item).ok());
  }

  apply_shell_texts(shell_, context_);
  EXPECT_EQ(text("owner_name"), "Vault Owner");
  EXPECT_EQ(text("stat_total"), "0");
  EXPECT_EQ(text("stat_snapshot"), "0");
  EXPECT_EQ(text("vault_id_line"), "");
  EXPECT_TRUE(list("memory_rows").isEmpty());
  EXPECT_TRUE(list("activity_rows").isEmpty());
  EXPECT_TRUE(list("outbound_items").isEmpty());
  EXPECT_EQ(text("new_memory_title"), "");
  // The new memory form is reset to an achievement from a manual source.
  EXPECT_EQ(text("new_memory_kind"), "achievement");
  EXPECT_EQ(text("new_memory_source"), "manual");
  EXPECT_EQ(text("language_status"), "");
  EXPECT_EQ(text("active_page"), "home");
  EXPECT_EQ(text("dashboard_inbox_alert"), "en:ui.dashboard.inbox_alert2");
  EXPECT_EQ(text("inbox_count_text"), "en:ui.inbox.count_summary2en:ui.inbox.word_plural");
}

// Cases pair the page asked for with the page kept and the header shown.
TEST_F(ShellTextsTest, NavigationNormalizesThePageAndSetsItsHeader) {
  register_callbacks();
  struct Case {
    const char* asked;
    const char* page;
    QString title;
    QString body;  // "" for the home body
  };
  // Names are matched exactly: "Memories", an empty name and an unknown name all fall back to
  // home, while "feedback" is kept as the page but takes home's header.
  const Case cases[] = {
      {"memories", "memories", "en:ui.page.memories.title", "en:ui.page.memories.body"},
      {"sharing", "sharing", "en:ui.page.sharing.title", "en:ui.page.sharing.body"},
      {"settings", "settings", "en:ui.settings.title", "en:ui.settings.body/home/owner/.keepwell"},
      {"inbox", "inbox", "en:ui.page.inbox.title", "en:ui.page.inbox.body"},
      {"feedback", "feedback", "en:ui.page.home.title", ""},
      {"remove_me", "home", "en:ui.page.home.title", ""},
      {"Memories", "home", "en:ui.page.home.title", ""},
      {"", "home", "en:ui.page.home.title", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    harness_->set("active_page", c.asked);  // the window sets the page before it navigates
    raise("navigate", Q_ARG(QString, QString::fromUtf8(c.asked)));
    EXPECT_EQ(text("active_page"), c.page);
    EXPECT_EQ(text("current_page_title"), c.title);
    // For the home header only the start of the body is checked, since the lanes follow it.
    if (c.body.isEmpty()) {
      EXPECT_TRUE(text("current_page_body").startsWith("en:ui.workspace.summary.template5\n\n"));
    } else {
      EXPECT_EQ(text("current_page_body"), c.body);
    }
  }
}

// While the vault is locked, navigation changes the page but leaves the values set beforehand
// untouched.
TEST_F(ShellTextsTest, NavigationWhileLockedChangesNoData) {
  ASSERT_TRUE(vault::create_vault("correct horse").ok());
  vault::lock_vault();
  register_callbacks();
  harness_->set("stat_total", "5");
  harness_->set("memory_rows", QVariantList{QVariantMap{{"title", "kept"}}});
  raise("navigate", Q_ARG(QString, QStringLiteral("memories")));
  EXPECT_EQ(text("active_page"), "memories");
  EXPECT_EQ(text("stat_total"), "5");
  EXPECT_EQ(list("memory_rows").size(), 1);
}

// Starts with a locked vault showing a panel message, then changes the language and checks which
// texts are rewritten and which are kept.
TEST_F(ShellTextsTest, LanguageChangeRewritesTextsStoresTheChoiceAndKeepsThePanel) {
  ASSERT_TRUE(vault::create_vault("correct horse").ok());
  vault::lock_vault();
  {
    // The panel message is set through the controller's lock and only if it was acquired, so the
    // runtime panel later reads the same message.
    auto guard = controller_->lock();
    ASSERT_TRUE(guard.ok());
    guard->panel_message() = "Wrong passphrase";
  }
  register_callbacks();
  apply_shell_texts(shell_, context_);
  // Fills the locked panel with the same message, as a refresh would before the language change.
  apply_vault_state(shell_, runtime_panel_texts(std::string("Wrong passphrase")));
  expect_keyed_texts("en");
  harness_->set("owner_name", "Ada");
  harness_->set("stat_total", "3");
  harness_->set("language_status", "old");

  // A locale with a region is asked for; it is stored as the bare language "de".
  raise("change_locale", Q_ARG(QString, QStringLiteral("de-DE")));

  auto stored = read_file(i18n::runtime_settings_path());
  ASSERT_TRUE(stored.ok());
  // The settings file is compared byte for byte, including the two-space indent.
  EXPECT_EQ(*stored, "{\n  \"language\": \"de\"\n}");
  expect_keyed_texts("de");
  EXPECT_EQ(text("version"), "de:ui.version0.3.1");
  EXPECT_EQ(text("language_selected"), "de:ui.language.selectedde");
  EXPECT_EQ(text("current_page_title"), "de:ui.page.home.title");
  // A successful save clears the language status.
  EXPECT_EQ(text("language_status"), "");
  EXPECT_EQ(text("runtime_title"), "de:runtime.locked.title");
  EXPECT_EQ(text("primary_action_label"), "de:runtime.action.unlock_vault");
  // The panel message is kept as written and not translated.
  EXPECT_EQ(text("runtime_message"), "Wrong passphrase");
  // The passphrase field stays shown because the vault is still locked.
  EXPECT_TRUE(harness_->get("show_passphrase").toBool());
  // The data waits for the next refresh.
  EXPECT_EQ(text("owner_name"), "Vault Owner");
  EXPECT_EQ(text("stat_total"), "0");
}

// The vault stays unlocked with one memory, so the refresh after the failed save has data to
// rebuild.
TEST_F(ShellTextsTest, ALanguageThatCannotBeSavedShowsTheCauseAndKeepsTheTexts) {
  ASSERT_TRUE(vault::create_vault("correct horse").ok());  // unlocked
  ASSERT_TRUE(vault::save_memory([] {
                vault::Memory m;
                m.id = "m1";
                m.title = "One";
                m.content = "c";
                m.created_at = m.updated_at = "2026-03-04T00:00:00+00:00";
                m.source = "manual";
                return m;
              }()).ok());
  register_callbacks();
  apply_shell_texts(shell_, context_);
  // A folder where the settings file belongs cannot be replaced by a file.
  fs::create_directories(i18n::runtime_settings_path());

  // The save fails because a folder sits where the settings file would be written.
  raise("change_locale", Q_ARG(QString, QStringLiteral("fr")));

  // Because the choice could not be stored, every keyed text stays English.
  expect_keyed_texts("en");
  const QString status = text("language_status");
  // The status is the save-error marker followed by the error text, whose path part is not
  // checked.
  EXPECT_TRUE(status.startsWith("en:ui.language.save_errorCannot write runtime settings "))
      << status.toStdString();
  // One warning record is logged for the failed save.
  EXPECT_EQ(count_records("KW_LOCALE_SAVE_WARNING"), 1);
  // While unlocked the lists were rebuilt.
  EXPECT_EQ(text("stat_total"), "1");
  EXPECT_EQ(list("memory_rows").size(), 1);
}

// Every handler is called on a copy of the shell whose window is gone; none may touch it, yet the
// language choice must still be stored.
TEST_F(ShellTextsTest, HandlersLeaveAWindowThatIsGoneAlone) {
  register_callbacks();
  // The copy keeps a handle to the window, and resetting the harness destroys that window.
  AppShell stale = shell_;
  harness_.reset();
  // The copy reports the window as gone, which is what the handlers check before they write to it.
  EXPECT_FALSE(stale.alive());
  on_navigate(stale, context_, "memories");
  apply_shell_texts(stale, context_);
  refresh_shell_full(stale);
  // The locale change is called directly, since the destroyed window can raise no signal.
  i18n::on_change_locale(stale, context_, controller_, "de");
  // The language is stored all the same.
  auto stored = read_file(i18n::runtime_settings_path());
  ASSERT_TRUE(stored.ok());
  EXPECT_NE(stored->find("\"de\""), std::string::npos);
}

}  // namespace
}  // namespace kw::ui
