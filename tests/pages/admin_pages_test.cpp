// The settings, activity and feedback pages on their own, driven through their properties and
// signals with clicks and keys as the owner would do them.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "pages/page_support.h"
#include "support/qml_harness.h"

namespace kw::test {
namespace {

// Casts the harness root to a QQuickItem so the page can be searched and measured; qobject_cast
// gives null if the root is some other kind of object, and every find_item on that page would then
// start from null.
QQuickItem* page_item(QmlHarness& h) { return qobject_cast<QQuickItem*>(h.root()); }

// ---- Settings ---------------------------------------------------------------------------------

QVariantMap settings_texts() {
  // Property values the settings page is loaded with. The 685 by 960 size matches the window the
  // second test opens. Any text can later be replaced through h.set, as the privacy title is when
  // it is set to an empty string.
  return QVariantMap{{"available_height", 685},
                     {"content_width", 960},
                     {"title", "Settings"},
                     {"body", "Your vault lives in /home/owner/.keepwell"},
                     {"language_title", "Language"},
                     {"language_hint", "Choose the language of the window."},
                     {"option_en", "English"},
                     {"option_es", "Español"},
                     {"option_fr", "Français"},
                     {"option_de", "Deutsch"},
                     {"language_selected", "Current language: en"},
                     {"privacy_section", "Privacy"},
                     {"privacy_section_hint", "Everything stays on this device."},
                     {"apps_section", "Connected Apps"},
                     {"apps_section_hint", "Sibling apps can only drop items into your inbox."},
                     {"passphrase_section", "Passphrase"},
                     {"passphrase_section_hint", "Your passphrase is never stored."},
                     {"export_section", "Export"},
                     {"export_section_hint", "Take a copy of your memories with you."},
                     {"remove_section", "Remove Me"},
                     {"remove_section_hint", "Export, delete by kind, delete everything."}};
}

TEST(SettingsPage, LanguageButtonsAskForTheirCodeAndTheDangerButtonOpensRemoveMe) {
  QVariantMap input = settings_texts();
  input["available_height"] = 1000;
  QmlHarness h("SettingsScreen", input, QSize(960, 1000));
  ASSERT_TRUE(h.loaded()) << h.errors().toStdString();
  QQuickItem* page = page_item(h);
  // Each spy records every emission with its arguments, so count() gives the number of requests
  // and at(i).at(0) gives the code sent by the i-th one.
  QSignalSpy language(h.root(), SIGNAL(change_language(QString)));
  QSignalSpy remove(h.root(), SIGNAL(open_remove_me()));
  // Rendering a frame first lets the layout settle before any width, position or opacity is read;
  // the tests grab again after each property change.
  h.grab();

  const char* const codes[] = {"en", "es", "fr", "de"};
  const char* const labels[] = {"English", "Español", "Français", "Deutsch"};
  // -1 means no button has been seen yet, so the first button skips the spacing check. If button 0
  // starts at bx, button 1 must start at bx + 84 + 8 = bx + 92.
  qreal x = -1;
  for (int i = 0; i < 4; ++i) {
    QQuickItem* button = find_item(page, QStringLiteral("language_") + codes[i]);
    ASSERT_NE(button, nullptr) << codes[i];
    EXPECT_EQ(button->width(), 84);
    EXPECT_EQ(button->height(), 32);
    EXPECT_EQ(text_of(find_item(button, "language_button_label")), QString::fromUtf8(labels[i]));
    // Packed from the left, 8 apart.
    const qreal bx = button->mapToItem(page, QPointF(0, 0)).x();
    if (x >= 0) {
      EXPECT_EQ(bx, x + 84 + 8);
    }
    x = bx;
    h.click(button);
    ASSERT_EQ(language.count(), i + 1);
    EXPECT_EQ(language.at(i).at(0).toString(), codes[i]);
  }
  // The same button again asks again: the page marks no current language.
  h.click(find_item(page, "language_de"));
  EXPECT_EQ(language.count(), 5);

  QQuickItem* danger = find_item(page, "remove_open_button");
  EXPECT_EQ(text_of(danger), "Open Remove Me");
  EXPECT_EQ(danger->width(), 160);
  EXPECT_EQ(danger->height(), 44);
  h.click(danger);
  EXPECT_EQ(remove.count(), 1);
  // Return on the focused button asks again.
  h.key(Qt::Key_Return);
  EXPECT_EQ(remove.count(), 2);
  EXPECT_EQ(language.count(), 5);
}

TEST(SettingsPage, StatusLineKeepsItsRowAndEmptyHeadingsLeaveNoGap) {
  QmlHarness h("SettingsScreen", settings_texts(), QSize(960, 685));
  ASSERT_TRUE(h.loaded());
  QQuickItem* page = page_item(h);
  h.grab();
  QQuickItem* status = find_item(page, "language_status_line");
  QQuickItem* language_card = find_item(page, "language_card");
  const qreal card_height = language_card->height();
  // Hidden by opacity rather than by visibility, so the line keeps a non-zero height. Setting a
  // status therefore leaves the card height unchanged, which the check after the next grab
  // confirms.
  EXPECT_EQ(status->opacity(), 0);
  EXPECT_GT(status->height(), 0);

  h.set("language_status", "The language could not be saved: disk full");
  h.grab();
  EXPECT_EQ(status->opacity(), 1);
  EXPECT_EQ(language_card->height(), card_height);
  // A long status wraps inside the card.
  h.set("language_status", QString("word ").repeated(300));
  h.grab();
  EXPECT_GT(status->height(), 40);
  EXPECT_LE(status->width(), language_card->width() - 40);

  // Without its title the privacy card starts with the hint at the top padding.
  QQuickItem* privacy_hint = find_item(page, "privacy_hint");
  // With a title above it the hint sits lower than 20; once the title is empty the hint moves up
  // to exactly 20, so no gap is left where the heading was.
  EXPECT_GT(privacy_hint->mapToItem(find_item(page, "privacy_card"), QPointF(0, 0)).y(), 20);
  h.set("privacy_section", "");
  h.grab();
  EXPECT_EQ(privacy_hint->mapToItem(find_item(page, "privacy_card"), QPointF(0, 0)).y(), 20);
  // The other cards keep their headings.
  EXPECT_EQ(find_items(find_item(page, "apps_card"), "settings_heading").size(), 1u);
  // Only the privacy card loses its heading; the apps card still has exactly one.
  EXPECT_EQ(find_items(find_item(page, "privacy_card"), "settings_heading").size(), 0u);
}

// ---- Activity ---------------------------------------------------------------------------------

QVariantMap activity_row(const QString& action, const QString& detail, const QString& time,
                         const QString& icon = QStringLiteral("📥")) {
  // One table row with the keys the activity table reads. Device is empty and source is fixed;
  // only the icon varies between callers.
  return QVariantMap{{"action", action}, {"detail", detail}, {"device", ""},
                     {"icon", icon},     {"source", "Keepwell"}, {"time", time}};
}

QVariantMap activity_texts() {
  return QVariantMap{{"available_height", 685}, {"content_width", 960}};
}

TEST(ActivityPage, EmptyLogShowsTheCardAndNoClearAction) {
  QmlHarness h("ActivityScreen", activity_texts(), QSize(960, 685));
  ASSERT_TRUE(h.loaded()) << h.errors().toStdString();
  QQuickItem* page = page_item(h);
  h.grab();
  // The title carries entry_count in parentheses. With zero entries there is no clear action in
  // the header.
  EXPECT_EQ(text_of(find_item(page, "page_header_title")), "Activity Log (0)");
  EXPECT_EQ(find_item(page, "page_header_action"), nullptr);
  EXPECT_TRUE(shown(find_item(page, "activity_empty_card")));
  EXPECT_EQ(find_item(page, "stat_card_icon")->property("text").toString(), QString::fromUtf8("📋"));
  EXPECT_EQ(text_of(find_item(page, "stat_card_body")),
            "No activity recorded yet. Actions will appear here as you use the vault.");
  EXPECT_EQ(find_item(page, "activity_table"), nullptr);
  h.save_png("activity_page_empty");

  // The flag alone does not bring the table: the rows decide.
  h.set("has_entries", true);
  h.set("entry_count", 3);
  h.grab();
  EXPECT_EQ(text_of(find_item(page, "page_header_title")), "Activity Log (3)");
  EXPECT_TRUE(shown(find_item(page, "page_header_action")));
  EXPECT_EQ(find_item(page, "activity_table"), nullptr);
}

TEST(ActivityPage, TableRowsAlternateElideAndClearTakesOneClick) {
  QmlHarness h("ActivityScreen", activity_texts(), QSize(960, 685));
  ASSERT_TRUE(h.loaded());
  QQuickItem* page = page_item(h);
  QSignalSpy clear(h.root(), SIGNAL(clear_log()));
  QVariantList rows;
  // The second row's detail is 22 characters repeated 20 times, 440 in all, to force elision. The
  // third row's time is only "2026".
  rows << activity_row("Memory Stored", "Sharing rule updated", "2026-03-04")
       << activity_row("Vault Unlocked", QString("a very long reference ").repeated(20), "2026-03-03",
                       QString::fromUtf8("🔓"))
       << activity_row("Memory Deleted", "Bulk deleted 2 evidence memories", "2026",
                       QString::fromUtf8("🗑"));
  h.set("rows", rows);
  h.set("entry_count", 3);
  h.set("has_entries", true);
  h.grab();

  EXPECT_EQ(find_item(page, "activity_empty_card"), nullptr);
  QQuickItem* strip = find_item(page, "activity_heading_strip");
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->height(), 32);
  EXPECT_EQ(color_of(strip), "#1A2332");
  // Backgrounds alternate by row index: even rows #0A0F18, odd rows #111827.
  const char* const backgrounds[] = {"#0A0F18", "#111827", "#0A0F18"};
  for (int i = 0; i < 3; ++i) {
    QQuickItem* row = find_item(page, QStringLiteral("activity_row_%1").arg(i));
    ASSERT_NE(row, nullptr) << i;
    EXPECT_EQ(row->height(), 44);
    EXPECT_EQ(color_of(row), backgrounds[i]) << i;
  }
  // Each heading starts where the cells of its column start, and is as wide.
  QQuickItem* row0 = find_item(page, "activity_row_0");
  // Each heading in the strip is paired with the cell of the same column in row 0, so headings and
  // cells are checked against each other.
  const std::pair<const char*, const char*> columns[] = {
      {"activity_col_time", "activity_cell_time"},
      {"activity_col_source", "activity_cell_source"},
      {"activity_col_outcome", "activity_cell_outcome"},
      {"activity_col_device", "activity_cell_device"},
      {"activity_col_reference", "activity_cell_reference"}};
  for (const auto& [heading, cell] : columns) {
    QQuickItem* hi = find_item(page, heading);
    QQuickItem* ci = find_item(row0, cell);
    EXPECT_EQ(hi->mapToScene(QPointF(0, 0)).x(), ci->mapToScene(QPointF(0, 0)).x()) << heading;
    EXPECT_EQ(hi->width(), ci->width()) << heading;
  }
  // The reference column takes what is left of the 960 width after 548, giving 412.
  EXPECT_EQ(find_item(row0, "activity_cell_reference")->width(), 960 - 548);
  EXPECT_EQ(text_of(find_item(row0, "activity_cell_outcome")), "Memory Stored");
  EXPECT_EQ(text_of(find_item(find_item(page, "activity_row_2"), "activity_cell_time")), "2026");
  QQuickItem* long_ref = find_item(find_item(page, "activity_row_1"), "activity_cell_reference");
  // The long reference is cut off rather than wrapped, so the row keeps its 44 height.
  EXPECT_TRUE(long_ref->property("truncated").toBool());
  EXPECT_EQ(find_item(page, "activity_row_1")->height(), 44);
  h.save_png("activity_page_rows");

  // The click only emits clear_log once; the rows stay until the owner replaces rows, entry_count
  // and has_entries. The empty card and the header without an action come back only then.
  h.click(find_item(page, "page_header_action"));
  EXPECT_EQ(clear.count(), 1);
  // Nothing on the page changes until the rows are replaced.
  EXPECT_NE(find_item(page, "activity_row_0"), nullptr);
  h.set("rows", QVariantList{});
  h.set("entry_count", 0);
  h.set("has_entries", false);
  h.grab();
  EXPECT_TRUE(shown(find_item(page, "activity_empty_card")));
  EXPECT_EQ(find_item(page, "page_header_action"), nullptr);
}

TEST(ActivityPage, AThousandRowsCreateOnlyTheRowsInSightAndScroll) {
  QmlHarness h("ActivityScreen", activity_texts(), QSize(960, 685));
  ASSERT_TRUE(h.loaded());
  QQuickItem* page = page_item(h);
  QVariantList rows;
  for (int i = 0; i < 1000; ++i) {
    rows << activity_row("Memory Stored", QStringLiteral("entry %1").arg(i), "2026-03-04");
  }
  h.set("rows", rows);
  h.grab();
  QQuickItem* list = find_item(page, "activity_list");
  ASSERT_NE(list, nullptr);
  // With 1000 rows set, only between 5 and 60 reference cells exist, so rows are created only near
  // the visible part of the list rather than all at once.
  const auto created = find_items(page, "activity_cell_reference").size();
  EXPECT_GT(created, 5u);
  EXPECT_LT(created, 60u);
  // The list fills the page below the strip down to the bottom padding.
  EXPECT_EQ(list->mapToItem(page, QPointF(0, list->height())).y(), 685 - 16);

  // Scrolls to the top of row 999: 999 × 44 = 43956.
  list->setProperty("contentY", 999 * 44);
  h.grab();
  QQuickItem* strip = find_item(page, "activity_heading_strip");
  // The heading strip stays at 18 + 73 + 16 = 107 after scrolling, so it is not part of the
  // scrolled content.
  EXPECT_EQ(strip->mapToItem(page, QPointF(0, 0)).y(), 18 + 73 + 16);
  bool last_seen = false;
  for (QQuickItem* cell : find_items(page, "activity_cell_reference")) {
    // The cell must be visible, not merely exist, for the last row to count as in sight.
    if (text_of(cell) == "entry 999" && cell->isVisible()) last_seen = true;
  }
  EXPECT_TRUE(last_seen);
  // After scrolling, the count stays under 60, so rows created along the way do not pile up.
  EXPECT_LT(find_items(page, "activity_cell_reference").size(), 60u);
}

// ---- Feedback ---------------------------------------------------------------------------------

QVariantMap feedback_texts() {
  return QVariantMap{{"available_height", 685},
                     {"content_width", 960},
                     {"title", "Feedback"},
                     {"hint", "Tell us what works and what does not."},
                     {"message_placeholder", "What would make Keepwell better for you?"},
                     {"save_label", "Save Feedback"}};
}

TEST(FeedbackPage, SaveIsActiveOnlyWithAMessageAndEnterDoesNotSubmit) {
  QmlHarness h("FeedbackScreen", feedback_texts(), QSize(960, 685));
  ASSERT_TRUE(h.loaded()) << h.errors().toStdString();
  QQuickItem* page = page_item(h);
  QSignalSpy submit(h.root(), SIGNAL(submit()));
  QSignalSpy cancel(h.root(), SIGNAL(cancel()));
  h.grab();

  QQuickItem* input = find_item(page, "feedback_message_input");
  QQuickItem* save = find_item(page, "feedback_save");
  EXPECT_EQ(text_of(find_item(page, "feedback_label")), "Your feedback");
  EXPECT_EQ(input->property("placeholderText").toString(), "What would make Keepwell better for you?");
  EXPECT_EQ(input->height(), 44);
  EXPECT_EQ(input->width(), 920);
  EXPECT_FALSE(save->property("active").toBool());

  h.click(input);
  // Three spaces already make save active: the check is on the raw text, not the trimmed text.
  h.type_text("   ");
  EXPECT_TRUE(save->property("active").toBool()) << "the test is on the raw text";
  h.type_text("More kinds, please");
  // Both typed pieces are joined in order, leading spaces included.
  EXPECT_EQ(h.get("message").toString(), "   More kinds, please");
  // Neither Return nor Enter submits; only the click on save raises submit to 1.
  h.key(Qt::Key_Return);
  h.key(Qt::Key_Enter);
  EXPECT_EQ(submit.count(), 0);
  h.click(save);
  EXPECT_EQ(submit.count(), 1);

  // Cancel and Save as one centred group, 20 apart.
  QQuickItem* cancel_button = find_item(page, "feedback_cancel");
  QQuickItem* row = find_item(page, "feedback_button_row");
  // Centred in the 920 row, the group spans 920 - 2 × 330 = 260. Save starts 120 after cancel;
  // with the 20 gap, cancel is 100 wide and save ends at 590.
  EXPECT_EQ(cancel_button->x(), 330);
  EXPECT_EQ(save->x(), 450);
  EXPECT_EQ(row->width(), 920);
  // The input and the buttons sit at the bottom of the card, above the status row.
  QQuickItem* card = find_item(page, "feedback_card");
  // The card ends 18 above the page bottom, at 667.
  EXPECT_EQ(card->y() + card->height(), 685 - 18);

  // Cancel emits once and clears both the message property and the input's text, which turns save
  // inactive again. Submit stays at 1.
  h.click(cancel_button);
  EXPECT_EQ(cancel.count(), 1);
  EXPECT_EQ(h.get("message").toString(), "");
  EXPECT_EQ(text_of(input), "");
  EXPECT_FALSE(save->property("active").toBool());
  EXPECT_EQ(submit.count(), 1);
}

TEST(FeedbackPage, StatusLineShowsTheOutcomeInItsColour) {
  QmlHarness h("FeedbackScreen", feedback_texts(), QSize(960, 685));
  ASSERT_TRUE(h.loaded());
  QQuickItem* page = page_item(h);
  QQuickItem* status = find_item(page, "feedback_status_line");
  // With no status set, the line is hidden.
  EXPECT_FALSE(shown(status));
  const qreal input_y = find_item(page, "feedback_message_input")->y();

  // Error outcomes show in #D44040 and the success outcome in #4CAF7A. Each case sets the text
  // before the flag, and the colour is read after both.
  const struct {
    const char* text;
    bool error;
    const char* color;
  } cases[] = {{"Please enter your feedback.", true, "#D44040"},
               {"Save failed.", true, "#D44040"},
               {"Feedback saved. Thank you!", false, "#4CAF7A"}};
  for (const auto& c : cases) {
    h.set("status", c.text);
    h.set("status_error", c.error);
    EXPECT_TRUE(shown(status)) << c.text;
    EXPECT_EQ(text_of(status), c.text);
    EXPECT_EQ(color_of(status), c.color) << c.text;
    // The line has its own row: nothing above it moves.
    EXPECT_EQ(find_item(page, "feedback_message_input")->y(), input_y);
    EXPECT_GT(status->y(), find_item(page, "feedback_button_row")->y() + 44);
  }
  h.save_png("feedback_page_saved");
}

}  // namespace
}  // namespace kw::test
