// The memory detail overlay's frame: where it lies, what closes it and what does not, the
// Save and two-step delete buttons, the conditional slots and the edit texts.

#include <gtest/gtest.h>

#include "shell/shell_fixture.h"

namespace kw {
namespace {

using test::ShellWindow;

void open_detail(ShellWindow& w) {
  w.h.set("detail_icon", "🏆");
  w.h.set("detail_title", "Finished the marathon");
  w.h.set("detail_kind_label", "Achievement");
  w.h.set("detail_source", "manual");
  w.h.set("detail_created", "2024-05-01T10:00:00+00:00");
  w.h.set("detail_updated", "2024-05-02T11:30:00+00:00");
  w.h.set("detail_id", "mem_1714557600000_123456");
  w.h.set("detail_tags", QStringList{"running", "health", "2024"});
  w.h.set("detail_view", "text");
  w.h.set("detail_text", "Four hours and twelve minutes, in the rain.");
  w.h.set("edit_title", "Finished the marathon");
  w.h.set("edit_description", "Four hours and twelve minutes, in the rain.");
  w.h.set("edit_tags", "running, health, 2024");
  w.h.set("edit_source", "manual");
  w.h.set("detail_open", true);
}

TEST(DetailOverlay, FrameAndBackdropSampled) {
  ShellWindow w;
  ASSERT_TRUE(w.h.loaded());
  w.unlock();
  EXPECT_FALSE(w.find("detail_overlay")->isVisible());
  const QImage before = w.h.grab();
  open_detail(w);
  EXPECT_EQ(w.scene_rect(w.find("detail_frame")), QRectF(280, 32, 680, 756));
  QImage frame = w.h.grab();
  // Black at 0xC0 over the window's #0C0E14 leaves about a quarter of it.
  const QColor dimmed = frame.pixelColor(100, 400);
  EXPECT_NEAR(dimmed.red(), 0x0C * 63 / 255, 2);
  EXPECT_NEAR(dimmed.blue(), 0x14 * 63 / 255, 2);
  EXPECT_PIXEL(frame, 280, 400, "#2A3A4F");  // frame border
  EXPECT_PIXEL(frame, 959, 400, "#2A3A4F");
  EXPECT_PIXEL(frame, 620, 787, "#2A3A4F");
  EXPECT_PIXEL(frame, 285, 400, "#111827");  // frame inside, left of the cards
  // Whatever lies beneath the backdrop (here the page) is dimmed the same way.
  for (QPoint p : {QPoint(961, 400), QPoint(620, 30), QPoint(1200, 700)}) {
    const QColor under = before.pixelColor(p);
    const QColor over = frame.pixelColor(p);
    EXPECT_NEAR(over.red(), under.red() * 63 / 255, 2) << p.x() << "," << p.y();
    EXPECT_NEAR(over.green(), under.green() * 63 / 255, 2) << p.x() << "," << p.y();
    EXPECT_NEAR(over.blue(), under.blue() * 63 / 255, 2) << p.x() << "," << p.y();
  }

  // Header row at 300, 52; the rule below the chips; cards 640 wide at x 300.
  QQuickItem* header = w.find("detail_header");
  EXPECT_EQ(w.scene_rect(header).topLeft(), QPointF(300, 52));
  EXPECT_EQ(w.scene_rect(w.find("detail_close_button")), QRectF(300 + 640 - 28, 52, 28, 28));
  QQuickItem* chips = w.find("detail_tag_slot");
  ASSERT_TRUE(chips->isVisible());
  const QRectF rule = w.scene_rect(w.find("detail_rule"));
  EXPECT_EQ(rule.y(), w.scene_rect(chips).bottom() + 12);
  EXPECT_EQ(rule.width(), 640);
  EXPECT_EQ(w.scene_rect(w.find("detail_content_card")).x(), 300);
  EXPECT_EQ(w.scene_rect(w.find("detail_content_card")).width(), 640);
  EXPECT_EQ(w.find("detail_kind_line")->property("text").toString(), "Achievement · manual");

  // Without tags there is no chip row: the rule follows the header after 12.
  w.h.set("detail_tags", QStringList{});
  EXPECT_FALSE(chips->isVisible());
  EXPECT_EQ(w.scene_rect(w.find("detail_rule")).y(), w.scene_rect(header).bottom() + 12);
  w.h.set("detail_source", "");
  EXPECT_EQ(w.find("detail_kind_line")->property("text").toString(), "Achievement");
}

TEST(DetailOverlay, BackdropAndCloseButtonCloseAClickInsideDoesNot) {
  ShellWindow w;
  ASSERT_TRUE(w.h.loaded());
  w.unlock("memories");
  open_detail(w);
  const QPointF inside[] = {{285, 400}, {620, 45}, {400, 300}, {950, 780}};
  for (QPointF p : inside) w.h.click_at(p);
  EXPECT_TRUE(w.calls.empty()) << "clicks inside the frame close nothing and reach nothing";

  w.h.click_at({100, 400});
  w.h.click_at({1100, 100});
  w.click("detail_close_button");
  EXPECT_EQ(w.names(), (std::vector<std::string>{"close_memory_detail", "close_memory_detail",
                                                 "close_memory_detail"}));
  EXPECT_TRUE(w.h.get("detail_open").toBool()) << "the handler closes it, not the window";

  // Shown over the gate screen too, and the gate beneath takes no click.
  w.calls.clear();
  w.h.set("vault_unlocked", false);
  w.h.set("show_primary_action", true);
  EXPECT_TRUE(w.find("detail_overlay")->isVisible());
  w.h.click_at(w.scene_rect(w.find("primary_button")).center());
  EXPECT_TRUE(w.calls.empty()) << "the button lies under the frame";
  w.h.click_at({100, 400});
  EXPECT_EQ(w.names(), std::vector<std::string>{"close_memory_detail"});
}

TEST(DetailOverlay, SaveAndTheTwoStepDelete) {
  ShellWindow w;
  ASSERT_TRUE(w.h.loaded());
  w.unlock();
  open_detail(w);
  EXPECT_EQ(w.scene_rect(w.find("save_button")).size(), QSizeF(120, 44));
  w.click("save_button");
  EXPECT_EQ(w.names(), std::vector<std::string>{"save_memory_detail"});

  ASSERT_NE(w.find("delete_button"), nullptr);
  EXPECT_EQ(w.find("confirm_delete_button"), nullptr);
  const QRectF save = w.scene_rect(w.find("save_button"));
  EXPECT_EQ(w.scene_rect(w.find("delete_button")), QRectF(save.x() + 480, save.y(), 120, 44));
  w.calls.clear();
  w.click("delete_button");
  EXPECT_EQ(w.names(), std::vector<std::string>{"ask_delete_memory"});

  w.h.set("detail_confirm_delete", true);  // the handler arms it
  w.h.process_events(10);
  EXPECT_EQ(w.find("delete_button"), nullptr);
  ASSERT_NE(w.find("confirm_delete_button"), nullptr);
  EXPECT_EQ(w.scene_rect(w.find("confirm_delete_button")), QRectF(save.x() + 460, save.y(), 140, 44));
  w.calls.clear();
  w.click("confirm_delete_button");
  EXPECT_EQ(w.names(), std::vector<std::string>{"delete_memory"});

  w.h.set("detail_confirm_delete", false);
  w.h.process_events(10);
  EXPECT_NE(w.find("delete_button"), nullptr);
  EXPECT_EQ(w.find("confirm_delete_button"), nullptr);

  // Save is reachable from the keyboard as well.
  w.calls.clear();
  w.find("save_button")->forceActiveFocus();
  w.h.key(Qt::Key_Space);
  EXPECT_EQ(w.names(), std::vector<std::string>{"save_memory_detail"});

  // The status line exists only while the flag says so.
  EXPECT_EQ(w.find("detail_status_line"), nullptr);
  w.h.set("detail_status", "Saved.");
  w.h.set("detail_status_visible", true);
  ASSERT_NE(w.find("detail_status_line"), nullptr);
  EXPECT_EQ(w.find("detail_status_line")->property("text").toString(), "Saved.");
}

TEST(DetailOverlay, ExactlyTheBodyOfTheDetailViewExists) {
  const QStringList views = {"snapshot", "achievement", "reflection", "fields", "text", "json"};
  ShellWindow w;
  ASSERT_TRUE(w.h.loaded());
  w.unlock();
  open_detail(w);
  for (const QString& view : views + QStringList{"Text", "", "markdown"}) {
    SCOPED_TRACE(view.toStdString());
    w.h.set("detail_view", view);
    for (const QString& slot : views) {
      QQuickItem* loader = w.find("detail_" + slot + "_slot");
      ASSERT_NE(loader, nullptr);
      EXPECT_EQ(loader->property("item").value<QObject*>() != nullptr, slot == view) << slot.toStdString();
    }
    EXPECT_NE(w.find("detail_content_heading")->property("item").value<QObject*>(), nullptr);
  }
}

TEST(DetailOverlay, EditTextsAreTheInputsOwnTexts) {
  ShellWindow w;
  ASSERT_TRUE(w.h.loaded());
  w.unlock();
  open_detail(w);
  // A description with line breaks is kept as it is.
  w.h.set("edit_description", "first line\nsecond line");
  EXPECT_EQ(w.h.get("edit_description").toString(), "first line\nsecond line");

  for (const char* box : {"edit_title_box", "edit_description_box", "edit_tags_box", "edit_source_box"}) {
    SCOPED_TRACE(box);
    QQuickItem* input = w.find(box)->childItems().value(0);
    ASSERT_NE(input, nullptr);
    w.h.click(input);
    w.h.key(Qt::Key_End);
    w.h.type_text("!");
    w.h.key(Qt::Key_Return);
    w.h.key(Qt::Key_Enter);
  }
  EXPECT_TRUE(w.calls.empty()) << "Enter neither saves nor raises anything";
  EXPECT_EQ(w.h.get("edit_title").toString(), "Finished the marathon!");
  EXPECT_EQ(w.h.get("edit_tags").toString(), "running, health, 2024!");
  EXPECT_EQ(w.h.get("edit_source").toString(), "manual!");
  EXPECT_FALSE(w.h.get("edit_title").toString().contains('\n'));
  EXPECT_EQ(w.h.get("edit_description").toString().count('\n'), 1) << "Enter adds no line break";

  // Closing leaves what was typed until a handler writes the texts again.
  w.h.set("detail_open", false);
  EXPECT_EQ(w.h.get("edit_title").toString(), "Finished the marathon!");
}

}  // namespace
}  // namespace kw
