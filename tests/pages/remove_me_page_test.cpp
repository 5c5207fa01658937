// The "Remove Me" page on its own: the export status, the kind rows and their two-step
// deletion, the delete-all and destroy confirmations, driven with clicks through the page's
// properties and signals.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "pages/page_support.h"
#include "support/qml_harness.h"

namespace kw::test {
namespace {

// The harness root is the loaded page itself; it is cast to QQuickItem so the helpers below can
// search its children and map coordinates against it. qobject_cast gives null when the root is not
// an item.
QQuickItem* page_item(QmlHarness& h) { return qobject_cast<QQuickItem*>(h.root()); }

// Builds the six rows the page's kinds property takes, one map of icon, label and count per kind.
// Row i pairs labels[i], icons[i] and counts[i], so a row's position here is the index that
// delete_kind later carries. Every call site passes exactly six counts, one per label.
QVariantList kind_rows(const std::vector<int>& counts) {
  const char* const labels[] = {"Achievement", "Evidence", "Reflection",
                                "Aspiration",  "Snapshot", "Connection"};
  const char* const icons[] = {"🏆", "📎", "💭", "🎯", "🪞", "🔗"};
  QVariantList rows;
  for (int i = 0; i < 6; ++i) {
    rows << QVariantMap{{"icon", QString::fromUtf8(icons[i])},
                        {"label", labels[i]},
                        {"count", counts[static_cast<std::size_t>(i)]}};
  }
  return rows;
}

// memory_count is the sum of the counts. For example, {2, 3, 0, 1, 0, 4} gives 10, which the page
// shows as "10 memories stored". The height and width match the 960 by 1300 window the tests open.
QVariantMap page_input(const std::vector<int>& counts) {
  int total = 0;
  for (int c : counts) total += c;
  return QVariantMap{{"available_height", 1300},
                     {"content_width", 960},
                     {"kinds", kind_rows(counts)},
                     {"memory_count", total}};
}

// Searches for the part by object name only inside the row item named kind_row_<row>. For example,
// row_part(page, 3, "kind_cancel") looks inside kind_row_3, so two rows' parts never get mixed up.
// The tests treat a null result as "this part is not shown".
QQuickItem* row_part(QQuickItem* page, int row, const char* part) {
  return find_item(find_item(page, QStringLiteral("kind_row_%1").arg(row)), part);
}

// What each row shows: "D" idle (Delete), "CC" armed (Confirm and Cancel).
std::string row_states(QQuickItem* page) {
  // Gives one character per row in order, so only row 1 armed reads "DCDDDD".
  std::string out;
  for (int i = 0; i < 6; ++i) {
    const bool del = row_part(page, i, "kind_delete") != nullptr;
    const bool confirm = row_part(page, i, "kind_confirm") != nullptr;
    const bool cancel = row_part(page, i, "kind_cancel") != nullptr;
    // An armed row must have both Confirm and Cancel and no Delete. Any mixed state, such as
    // Delete and Confirm at once, becomes "?" and fails every comparison.
    out += del && !confirm && !cancel ? "D" : (!del && confirm && cancel ? "C" : "?");
  }
  return out;
}

// Rows 2 and 4 start with no memories, which lets the test compare a dimmed row against a live
// one.
TEST(RemoveMePage, KindRowsArmOneAtATimeAndConfirmDisarmsAfterTheRowsAreReplaced) {
  QmlHarness h("RemoveMeScreen", page_input({2, 3, 0, 1, 0, 4}), QSize(960, 1300));
  ASSERT_TRUE(h.loaded()) << h.errors().toStdString();
  QQuickItem* page = page_item(h);
  h.grab();
  // 2 + 3 + 0 + 1 + 0 + 4 = 10.
  EXPECT_EQ(text_of(find_item(page, "memory_count_line")), "10 memories stored");
  EXPECT_EQ(text_of(row_part(page, 1, "kind_label")), "Evidence (3)");
  EXPECT_EQ(text_of(row_part(page, 4, "kind_label")), "Snapshot (0)");
  EXPECT_EQ(row_states(page), "DDDDDD");

  // A row without memories is dimmed and cannot be armed.
  QQuickItem* dimmed = row_part(page, 2, "kind_delete");
  EXPECT_EQ(color_of(dimmed), "#111827");
  EXPECT_EQ(color_of(find_item(dimmed, "remove_button_label")), "#3A4050");
  // A click on the dimmed Delete must leave pending_kind_index at -1, the value that means no row
  // is armed.
  h.click(dimmed);
  EXPECT_EQ(h.get("pending_kind_index").toInt(), -1);
  // Row 1 has memories, so its Delete keeps the undimmed colour. This shows the dimming belongs to
  // the empty row only.
  EXPECT_EQ(color_of(row_part(page, 1, "kind_delete")), "#1A2332");

  h.click(row_part(page, 1, "kind_delete"));
  EXPECT_EQ(row_states(page), "DCDDDD");
  // Arming row 3 disarms row 1. The page keeps a single pending index, so at most one row is armed
  // at a time.
  h.click(row_part(page, 3, "kind_delete"));
  EXPECT_EQ(row_states(page), "DDDCDD");
  h.save_png("remove_me_page_kind_armed");

  // Cancel raises nothing.
  QSignalSpy deletes(h.root(), SIGNAL(delete_kind(int)));
  // Lays out the Confirm and Cancel buttons that replaced row 3's Delete, so the click lands on
  // them where they are drawn.
  h.grab();
  h.click(row_part(page, 3, "kind_cancel"));
  EXPECT_EQ(row_states(page), "DDDDDD");
  EXPECT_EQ(deletes.count(), 0);

  // The handler replaces the rows while Confirm's click is running, as the program does: the
  // row that was clicked goes, and the page still ends disarmed.
  std::vector<int> raised;
  // Registers a handler for delete_kind that replaces kinds with row 5 emptied and sets
  // memory_count to 10 - 4 = 6. It all happens inside Confirm's click, so the clicked row is
  // rebuilt under the running handler.
  ASSERT_TRUE(ui::AppShell(h.root()).on("delete_kind", [&](const QVariantList& a) {
    raised.push_back(a.value(0).toInt());
    h.set("kinds", kind_rows({2, 3, 0, 1, 0, 0}));
    h.set("memory_count", 6);
  }));
  // Row 5 holds 4 memories, so it can be armed.
  h.click(row_part(page, 5, "kind_delete"));
  ASSERT_EQ(row_states(page), "DDDDDC");
  h.grab();  // lays the new buttons out in their row
  h.click(row_part(page, 5, "kind_confirm"));
  // The signal fired once, with the row's position as its index, even though the rows were swapped
  // during the call.
  EXPECT_EQ(raised, std::vector<int>{5});
  EXPECT_EQ(h.get("pending_kind_index").toInt(), -1);
  h.grab();
  EXPECT_EQ(row_states(page), "DDDDDD");
  // Row 5 now has 0 memories, so its label reads "(0)". Its Delete takes the dimmed colour row 2
  // had at the start.
  EXPECT_EQ(text_of(row_part(page, 5, "kind_label")), "Connection (0)");
  EXPECT_EQ(text_of(find_item(page, "memory_count_line")), "6 memories stored");
  EXPECT_EQ(color_of(row_part(page, 5, "kind_delete")), "#111827");
}

// A single memory keeps delete-all enabled and makes its count easy to read in the labels.
TEST(RemoveMePage, DeleteAllAndDestroyEachTakeTwoClicksAndArmIndependently) {
  QmlHarness h("RemoveMeScreen", page_input({1, 0, 0, 0, 0, 0}), QSize(960, 1300));
  ASSERT_TRUE(h.loaded());
  QQuickItem* page = page_item(h);
  QSignalSpy delete_all(h.root(), SIGNAL(delete_all()));
  QSignalSpy destroy(h.root(), SIGNAL(destroy_vault()));
  h.grab();

  QQuickItem* all_button = find_item(page, "delete_all_button");
  EXPECT_EQ(text_of(find_item(all_button, "remove_button_label")), "Delete All Memories (1)");
  EXPECT_EQ(all_button->width(), 928);
  EXPECT_EQ(all_button->height(), 34);
  // Arming swaps the button for its confirm row, so the button is no longer found.
  h.click(all_button);
  EXPECT_EQ(find_item(page, "delete_all_button"), nullptr);
  QQuickItem* all_confirm = find_item(page, "delete_all_confirm");
  ASSERT_NE(all_confirm, nullptr);
  EXPECT_EQ(text_of(find_item(all_confirm, "confirm_question")),
            QString::fromUtf8("\u26A0 Confirm? Delete all 1 memories?"));

  // Destroy is armed while delete-all is still armed, to show the two flags do not clear each
  // other.
  h.click(find_item(page, "destroy_button"));
  QQuickItem* destroy_confirm = find_item(page, "destroy_confirm");
  ASSERT_NE(destroy_confirm, nullptr);
  EXPECT_EQ(text_of(find_item(destroy_confirm, "confirm_question")),
            QString::fromUtf8("\u2620 Absolutely irreversible. Confirm?"));
  // Both rows at once; the row's buttons keep their sizes at the right end.
  EXPECT_NE(find_item(page, "delete_all_confirm"), nullptr);
  h.grab();
  QQuickItem* confirm_button = find_item(destroy_confirm, "confirm_button");
  QQuickItem* cancel_button = find_item(destroy_confirm, "cancel_button");
  // Cancel is 62 wide at the right end, so cancel.x = 928 - 62 = 866. Confirm is 76 wide with a 10
  // gap before Cancel, so confirm.x = 866 - 10 - 76 = 780 = 928 - 148.
  EXPECT_EQ(confirm_button->width(), 76);
  EXPECT_EQ(cancel_button->width(), 62);
  EXPECT_EQ(confirm_button->x(), 928 - 148);
  EXPECT_EQ(cancel_button->x(), 928 - 62);
  h.save_png("remove_me_page_both_armed");

  // A label that asks already gets no second question mark; a long one widens its button,
  // which stays at the right end, and the question gives up the width.
  const struct {
    const char* confirm;
    const char* cancel;
    const char* question;
  } labels[] = {{"Go", "Stop", "\u2620 Absolutely irreversible. Go?"},
                {"Confirmer ?", "Annuler", "\u2620 Absolutely irreversible. Confirmer ?"},
                {"Wirklich endg\u00FCltig l\u00F6schen?", "Abbrechen und zur\u00FCck",
                 "\u2620 Absolutely irreversible. Wirklich endg\u00FCltig l\u00F6schen?"}};
  for (const auto& l : labels) {
    SCOPED_TRACE(l.confirm);
    h.set("confirm_label", QString::fromUtf8(l.confirm));
    h.set("cancel_label", QString::fromUtf8(l.cancel));
    h.grab();
    EXPECT_EQ(text_of(find_item(destroy_confirm, "confirm_question")), QString::fromUtf8(l.question));
    QQuickItem* question = find_item(destroy_confirm, "confirm_question");
    // Each button is at least its label's natural width plus 16.
    for (QQuickItem* button : {confirm_button, cancel_button}) {
      const double label = find_item(button, "remove_button_label")->implicitWidth();
      EXPECT_GE(button->width(), label + 16);
    }
    EXPECT_GE(confirm_button->width(), 76);
    EXPECT_GE(cancel_button->width(), 62);
    // The buttons stay pinned to the right end at 928, with 10 between the confirm button and
    // cancel, and 10 between the question and the confirm button. Whatever the buttons gain, the
    // question loses.
    EXPECT_EQ(cancel_button->x() + cancel_button->width(), 928);
    EXPECT_EQ(confirm_button->x() + confirm_button->width() + 10, cancel_button->x());
    EXPECT_EQ(question->width() + 10, confirm_button->x());
  }
  // Restores the labels so the questions checked below read as in the default case.
  h.set("confirm_label", "Confirm?");
  h.set("cancel_label", "Cancel");

  // Cancel in one row leaves the other armed; nothing is raised.
  h.click(find_item(find_item(page, "delete_all_confirm"), "cancel_button"));
  EXPECT_NE(find_item(page, "delete_all_button"), nullptr);
  EXPECT_NE(find_item(page, "destroy_confirm"), nullptr);
  // Cancelling delete-all raised neither signal, and destroy is still armed from before.
  EXPECT_EQ(delete_all.count() + destroy.count(), 0);

  // The count falls to 0 while armed: the question follows and confirm still asks.
  h.click(find_item(page, "delete_all_button"));
  // Only memory_count changes. The armed question follows it at once, with no grab.
  h.set("memory_count", 0);
  EXPECT_EQ(text_of(find_item(find_item(page, "delete_all_confirm"), "confirm_question")),
            QString::fromUtf8("\u26A0 Confirm? Delete all 0 memories?"));
  // With a count of 0 the confirm still raises delete_all once and then disarms the row.
  h.click(find_item(find_item(page, "delete_all_confirm"), "confirm_button"));
  EXPECT_EQ(delete_all.count(), 1);
  EXPECT_FALSE(h.get("confirm_delete_all").toBool());

  // With no memory the delete-all button is dimmed and ignores clicks; destroy always works.
  QQuickItem* dimmed = find_item(page, "delete_all_button");
  EXPECT_EQ(text_of(find_item(dimmed, "remove_button_label")), "Delete All Memories (0)");
  EXPECT_EQ(color_of(dimmed), "#0F1520");
  // Clicking the dimmed button leaves confirm_delete_all false, so no confirm row appears.
  h.click(dimmed);
  EXPECT_FALSE(h.get("confirm_delete_all").toBool());

  // Destroy has stayed armed through every step above. Its confirm raises destroy_vault once and
  // restores the plain button.
  h.click(find_item(find_item(page, "destroy_confirm"), "confirm_button"));
  EXPECT_EQ(destroy.count(), 1);
  EXPECT_FALSE(h.get("confirm_destroy").toBool());
  EXPECT_NE(find_item(page, "destroy_button"), nullptr);
}

// Every count is zero. This shows export does not depend on there being memories.
TEST(RemoveMePage, ExportAndDestroyOutcomesShowInTheirColours) {
  QmlHarness h("RemoveMeScreen", page_input({0, 0, 0, 0, 0, 0}), QSize(960, 1300));
  ASSERT_TRUE(h.loaded());
  QQuickItem* page = page_item(h);
  QSignalSpy exported(h.root(), SIGNAL(export_backup()));
  h.grab();
  // Before export_done is set, no status line exists.
  EXPECT_EQ(find_item(page, "export_status_line"), nullptr);
  QQuickItem* export_button = find_item(page, "export_button");
  EXPECT_EQ(text_of(find_item(export_button, "remove_button_label")), "Download Backup (not encrypted)");
  // The export button raises export_backup even with no memories.
  h.click(export_button);
  EXPECT_EQ(exported.count(), 1);

  // The colour follows only the error flag. The empty text with no error still shows a line, in
  // the success colour.
  const struct {
    const char* text;
    bool error;
    const char* color;
  } cases[] = {{"Backup saved: /home/owner/.keepwell/keepwell_export_20260304_100000.json", false, "#4CAF7A"},
               {"Export failed: Vault is locked \u2014 unlock first", true, "#D44040"},
               {"", false, "#4CAF7A"}};
  for (const auto& c : cases) {
    h.set("export_status", QString::fromUtf8(c.text));
    h.set("export_error", c.error);
    // export_done is set last, after the text and flag, so the line appears with both already in
    // place.
    h.set("export_done", true);
    QQuickItem* line = find_item(page, "export_status_line");
    ASSERT_NE(line, nullptr) << c.text;
    EXPECT_EQ(text_of(line), QString::fromUtf8(c.text));
    EXPECT_EQ(color_of(line), c.color) << c.text;
  }
  // Clearing export_done removes the line even though a status text is still set.
  h.set("export_done", false);
  EXPECT_EQ(find_item(page, "export_status_line"), nullptr);

  EXPECT_EQ(find_item(page, "destroy_status_line"), nullptr);
  // The destroy status line appears as soon as its text is non-empty; it has no done flag.
  h.set("destroy_status", "Destroy failed: Operation not permitted (os error 1)");
  QQuickItem* destroy_line = find_item(page, "destroy_status_line");
  ASSERT_NE(destroy_line, nullptr);
  EXPECT_EQ(text_of(destroy_line), "Destroy failed: Operation not permitted (os error 1)");
  // Inside the step 4 block, below its button.
  h.grab();
  QQuickItem* step4 = find_item(page, "remove_me_step4");
  // The top of the status line must lie below y = 34 of the destroy button, mapped into the step 4
  // block.
  EXPECT_GT(destroy_line->mapToItem(step4, QPointF(0, 0)).y(),
            find_item(page, "destroy_button")->mapToItem(step4, QPointF(0, 34)).y());
  h.save_png("remove_me_page_destroy_failed");

  // What a bulk deletion could not remove shows inside its own step, below what raised it.
  const struct {
    const char* property;
    const char* line;
    const char* step;
    const char* above;
  } deletions[] = {
      {"delete_kind_status", "delete_kind_status_line", "remove_me_step2", "kind_row_5"},
      {"delete_all_status", "delete_all_status_line", "remove_me_step3", "delete_all_button"},
  };
  // The same failure text is used for both bulk deletions.
  const QString failed =
      QStringLiteral("Could not delete 2 of the memories: Delete error: Permission denied (os error 13)");
  for (const auto& d : deletions) {
    SCOPED_TRACE(d.property);
    EXPECT_EQ(find_item(page, d.line), nullptr);
    h.set(d.property, failed);
    h.grab();
    QQuickItem* line = find_item(page, d.line);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(text_of(line), failed);
    // Bulk-deletion failures use a different colour from the export error line above.
    EXPECT_EQ(color_of(line), "#FF6060");
    QQuickItem* step = find_item(page, d.step);
    QQuickItem* above = find_item(page, d.above);
    // The line's top is at or below the bottom of the item above it, and its bottom is within the
    // step's height. So the whole line sits inside its own step.
    EXPECT_GE(line->mapToItem(step, QPointF(0, 0)).y(),
              above->mapToItem(step, QPointF(0, above->height())).y());
    EXPECT_LE(line->mapToItem(step, QPointF(0, line->height())).y(), step->height());
  }
  h.save_png("remove_me_page_delete_failed");
  for (const auto& d : deletions) {
    // Setting an empty text removes each line again.
    h.set(d.property, QString());
    EXPECT_EQ(find_item(page, d.line), nullptr) << d.property;
  }
}

// The window is only 400 high, so the long texts must overflow it.
TEST(RemoveMePage, LongTextsWrapAndThePageScrolls) {
  QVariantMap input = page_input({1, 1, 1, 1, 1, 1});
  // 20 repeats of a 29-character sentence give a 580-character warning. The hint gets 30 × 20 =
  // 600 characters.
  input["warning"] = QString("A long warning that goes on. ").repeated(20);
  input["step4_hint"] = QString("Removes everything. ").repeated(30);
  QmlHarness h("RemoveMeScreen", input, QSize(960, 400));
  ASSERT_TRUE(h.loaded());
  QQuickItem* page = page_item(h);
  // page_input set available_height to 1300, so it is lowered to match the 400 window.
  h.set("available_height", 400);
  h.grab();
  QQuickItem* warning = find_item(page, "remove_me_warning_text");
  // The warning wraps onto several lines and its right edge stays at most 960 - 14 = 946.
  EXPECT_GT(warning->height(), 30);
  EXPECT_LE(warning->mapToItem(page, QPointF(warning->width(), 0)).x(), 960 - 14);
  QQuickItem* scroll = find_item(page, "remove_me_scroll");
  // Content taller than 400 means the page has to scroll.
  EXPECT_GT(scroll->property("contentHeight").toReal(), 400);
  // A view taller than the content has nothing to scroll.
  h.set("warning", "Short.");
  h.set("step4_hint", "Short.");
  // With short texts and 3000 available, contentHeight falls below availableHeight.
  h.set("available_height", 3000);
  h.grab();
  EXPECT_LT(scroll->property("contentHeight").toReal(), scroll->property("availableHeight").toReal());
}

}  // namespace
}  // namespace kw::test
