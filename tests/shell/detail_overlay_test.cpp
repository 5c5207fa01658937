// The memory detail overlay's frame: where it lies, what closes it and what does not, the
// Save and two-step delete buttons, the conditional slots, the edit texts, the keyboard it
// holds and how it shares the room its cards leave.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "pages/page_support.h"
#include "shell/shell_fixture.h"
#include "support/wait.h"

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
  test::wait_until([&w] { return w.find("delete_button") == nullptr; },
                   "the delete button to leave");
  ASSERT_NE(w.find("confirm_delete_button"), nullptr);
  EXPECT_EQ(w.scene_rect(w.find("confirm_delete_button")), QRectF(save.x() + 460, save.y(), 140, 44));
  w.calls.clear();
  w.click("confirm_delete_button");
  EXPECT_EQ(w.names(), std::vector<std::string>{"delete_memory"});

  w.h.set("detail_confirm_delete", false);
  test::wait_until([&w] { return w.find("confirm_delete_button") == nullptr; },
                   "the confirm button to leave");
  EXPECT_NE(w.find("delete_button"), nullptr);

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

// Scrolled until the buttons just come into sight at the bottom of the cards, Save and Delete
// act on a click on their lowest row of pixels: nothing lies over the view's bottom edge.
TEST(DetailOverlay, TheLowestPixelsOfSaveAndDeleteAct) {
  ShellWindow w;
  ASSERT_TRUE(w.h.loaded());
  w.unlock("memories");
  open_detail(w);
  w.h.set("detail_text", QStringLiteral("A long account of the day.\n").repeated(60));
  const QRectF scroll = w.scene_rect(w.find("detail_scroll"));
  auto* flick = qvariant_cast<QQuickItem*>(w.find("detail_scroll")->property("contentItem"));
  ASSERT_NE(flick, nullptr);
  const struct {
    const char* button;
    bool confirm;
    const char* raised;
  } cases[] = {
      {"save_button", false, "save_memory_detail"},
      {"delete_button", false, "ask_delete_memory"},
      {"confirm_delete_button", true, "delete_memory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    w.h.set("detail_confirm_delete", c.confirm);
    w.calls.clear();
    QQuickItem* button = w.find(c.button);
    ASSERT_NE(button, nullptr);
    const qreal below = w.scene_rect(button).bottom() - scroll.bottom();
    flick->setProperty("contentY", flick->property("contentY").toReal() + below);
    w.h.process_events();
    const QRectF rect = w.scene_rect(button);
    ASSERT_EQ(rect.bottom(), scroll.bottom()) << "the button's lowest row is the view's lowest";
    w.h.click_at(QPointF(rect.center().x(), rect.bottom() - 1));
    EXPECT_EQ(w.names(), std::vector<std::string>{c.raised});
  }
  w.h.save_png("detail_buttons_at_the_bottom_edge");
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

bool inside(QQuickItem* item, QQuickItem* ancestor) {
  for (; item; item = item->parentItem())
    if (item == ancestor) return true;
  return false;
}

TEST(DetailOverlay, HoldsTheKeyboardAndGivesFocusBackWhenItCloses) {
  ShellWindow w;
  ASSERT_TRUE(w.h.loaded());
  w.unlock("memories");
  w.click("title_input");
  w.h.type_text("Draft");
  ASSERT_EQ(w.h.get("new_memory_title").toString(), "Draft");
  QQuickItem* page_input = w.window_focus();
  ASSERT_NE(page_input, nullptr);

  open_detail(w);
  QQuickItem* overlay = w.find("detail_overlay");
  EXPECT_TRUE(inside(w.window_focus(), overlay)) << "focus moves into the overlay";
  EXPECT_EQ(w.h.get("edit_title").toString(), "Finished the marathon") << "no input is chosen for the owner";

  // Typing, Tab and Space, as the owner would without seeing the page beneath: every key stays
  // in the overlay, and Tab cycles through its inputs and buttons only.
  w.h.type_text("typed ");
  std::set<QString> tab_stops;
  for (int i = 0; i < 14; ++i) {
    w.h.key(i % 5 == 4 ? Qt::Key_Backtab : Qt::Key_Tab);
    QQuickItem* focus = w.window_focus();
    ASSERT_TRUE(inside(focus, overlay)) << "tab " << i << " left the overlay";
    tab_stops.insert(focus->parentItem() ? focus->parentItem()->objectName() + "/" + focus->objectName()
                                         : focus->objectName());
    w.h.key(Qt::Key_Space);
    w.h.key(Qt::Key_Return);
    w.h.type_text("x");
  }
  for (const char* box : {"edit_title_box", "edit_description_box", "edit_tags_box", "edit_source_box"})
    EXPECT_TRUE(tab_stops.count(QString(box) + "/")) << box << " is a tab stop";
  EXPECT_TRUE(std::any_of(tab_stops.begin(), tab_stops.end(),
                          [](const QString& s) { return s.endsWith("/save_button"); }));

  EXPECT_EQ(w.h.get("new_memory_title").toString(), "Draft");
  for (const char* field : {"new_memory_description", "new_memory_tags"})
    EXPECT_EQ(w.h.get(field).toString(), "") << field;
  EXPECT_EQ(w.h.get("new_memory_source").toString(), "manual");
  EXPECT_EQ(w.h.get("active_page").toString(), "memories");
  const std::set<std::string> overlay_callbacks = {"save_memory_detail", "ask_delete_memory"};
  for (const auto& call : w.calls)
    EXPECT_TRUE(overlay_callbacks.count(call.name)) << call.name << " was raised from beneath the overlay";

  // Closing gives the page its keyboard back, where it was.
  w.h.set("detail_open", false);
  EXPECT_EQ(w.window_focus(), page_input);
  w.h.type_text("!");
  EXPECT_EQ(w.h.get("new_memory_title").toString(), "Draft!");
}

TEST(DetailOverlay, EditInputsOpenShowingTheStartOfTheirTexts) {
  ShellWindow w;
  ASSERT_TRUE(w.h.loaded());
  w.unlock();
  const QString long_text = QStringLiteral("A very long title that keeps going ").repeated(6) + "END";
  w.h.set("edit_title", long_text);
  w.h.set("edit_tags", QStringLiteral("running, health, ").repeated(12) + "last");
  w.h.set("edit_source", long_text);
  open_detail(w);
  w.h.set("edit_title", long_text);  // written again while the overlay is open
  w.settle();
  for (const char* box : {"edit_title_box", "edit_tags_box", "edit_source_box"}) {
    SCOPED_TRACE(box);
    QQuickItem* input = w.find(box)->childItems().value(0);
    ASSERT_NE(input, nullptr);
    QRectF first;
    ASSERT_TRUE(QMetaObject::invokeMethod(input, "positionToRectangle", Q_RETURN_ARG(QRectF, first),
                                          Q_ARG(int, 0)));
    EXPECT_EQ(first.x(), 0) << "the first letter sits at the input's left edge";
  }
}

// Room the cards leave in the scroll view: all of it to the edit card, whose labels take a third
// each, or half of it to the JSON box or the score rows.
TEST(DetailOverlay, SpareHeightGoesToTheEditLabelsOrHalfToTheContent) {
  struct Case {
    const char* view;
    bool scores;
    bool content_share;
  };
  const Case cases[] = {{"text", false, false},
                        {"json", false, true},
                        {"snapshot", true, true},
                        {"snapshot", false, false},
                        {"fields", false, false}};
  ShellWindow w;
  ASSERT_TRUE(w.h.loaded());
  w.unlock();
  open_detail(w);
  w.h.set("detail_tags", QStringList{});
  w.h.set("detail_json", "[]");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.view) + (c.scores ? " with scores" : ""));
    w.h.set("detail_scores", c.scores ? QVariantList{QVariantMap{{"label", "Energy"}, {"value", 72}}}
                                      : QVariantList{});
    w.h.set("detail_fields", c.scores ? QVariantList{}
                                      : QVariantList{QVariantMap{{"label", "Mood"}, {"value", "calm"}}});
    w.h.set("detail_view", c.view);
    w.settle();

    // The three labels of the form take equal shares; their texts keep their own height.
    std::vector<double> label_extra;
    for (const char* box : {"edit_title_box", "edit_description_box", "edit_tags_box", "edit_source_box"}) {
      QQuickItem* input_box = w.find(box);
      QQuickItem* group = input_box->parentItem();
      QQuickItem* label = group->childItems().value(0);
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(w.scene_rect(input_box).y(), w.scene_rect(label).bottom() + 4);
      label_extra.push_back(label->height() - label->property("implicitHeight").toDouble());
    }
    EXPECT_GT(label_extra[0], 1) << "the cards leave room in every case";
    for (double e : label_extra) EXPECT_NEAR(e, label_extra[0], 0.01);
    const double edit_share = 3 * label_extra[0];

    // What the content body took beyond its own height.
    double content_share = 0;
    if (QQuickItem* json = w.find("json_body"))
      content_share = json->height() - (w.find("json_text")->height() + 20);
    for (QQuickItem* row : test::find_items(w.h.window()->contentItem(), "score_row")) {
      QQuickItem* caption = test::find_items(row, "score_caption").front();
      content_share += row->height() - 10 - caption->property("implicitHeight").toDouble();
    }
    if (c.content_share)
      EXPECT_NEAR(content_share, edit_share, 0.01);
    else
      EXPECT_NEAR(content_share, 0, 0.01);

    // The cards fill the view exactly: 16 between them, 20 below the last.
    const QRectF view = w.scene_rect(w.find("detail_scroll"));
    const QRectF content = w.scene_rect(w.find("detail_content_card"));
    const QRectF metadata = w.scene_rect(w.find("detail_metadata_card"));
    const QRectF edit = w.scene_rect(w.find("detail_edit_card"));
    EXPECT_EQ(content.top(), view.top());
    EXPECT_EQ(metadata.top(), content.bottom() + 16);
    EXPECT_EQ(edit.top(), metadata.bottom() + 16);
    EXPECT_NEAR(edit.bottom() + 20, view.bottom(), 0.01);
    EXPECT_EQ(w.find("detail_button_row")->height(), 44);
    EXPECT_NEAR(w.scene_rect(w.find("detail_button_row")).bottom() + 20, edit.bottom(), 0.01)
        << "the buttons keep their place at the card's foot";
  }
}

}  // namespace
}  // namespace kw
