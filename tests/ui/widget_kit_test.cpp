// The widget kit: the three push buttons (colours by kind, focus and `active`, click and key
// rules), the colour button, the stat card, the page header, and plain text everywhere.

#include <gtest/gtest.h>

#include <QColor>
#include <QSignalSpy>
#include <memory>
#include <string>

#include "support/qml_harness.h"
#include "support/wait.h"

namespace kw {
namespace {

// Every button of the kit side by side in one scene; the bench counts the clicks of each and
// every key that a button passes on.
const char* const kBench = R"(
import QtQuick
import Keepwell

Item {
    id: bench
    width: 640
    height: 480
    property int passed_keys: 0
    property int action_clicks: 0
    property int danger_clicks: 0
    property int toggle_off_clicks: 0
    property int toggle_clicks: 0
    property int color_clicks: 0

    Keys.onPressed: (event) => {
        if (event.key !== Qt.Key_Tab && event.key !== Qt.Key_Backtab) {
            bench.passed_keys++
            event.accepted = true
        }
    }

    Column {
        x: 20
        y: 20
        spacing: 12
        ActionButton { objectName: "action"; width: 160; text: "Action"; onClicked: bench.action_clicks++ }
        DangerButton { objectName: "danger"; width: 160; text: "Danger"; onClicked: bench.danger_clicks++ }
        ToggleButton { objectName: "toggle_off"; width: 160; text: "Off"; active: false; onClicked: bench.toggle_off_clicks++ }
        ToggleButton { objectName: "toggle"; width: 160; text: "On"; onClicked: bench.toggle_clicks++ }
        ColorButton {
            objectName: "color"; width: 122; text: "Reject"
            bg_color: "transparent"; text_color: "#E8EDF3"; border_color: "#2A3A4F"
            onClicked: bench.color_clicks++
        }
    }
}
)";

// The fixture loads the bench for each test, so every test starts with fresh counters and focus;
// the helpers reach buttons and counters through the objectNames and property names the bench
// declares.
class WidgetKit : public ::testing::Test {
 protected:
  void SetUp() override {
    h_ = std::make_unique<test::QmlHarness>(test::write_qml_fixture("KitBench.qml", kBench));
    ASSERT_TRUE(h_->loaded());
    // The tests read hasActiveFocus and send keys, so the window is activated and awaited once
    // here before any of them runs; the text passed to wait_until names what was awaited.
    h_->window()->requestActivate();
    test::wait_until([this] { return h_->window()->isActive(); }, "the window to be active");
  }

  QQuickItem* bench() { return qobject_cast<QQuickItem*>(h_->root()); }
  // Looks up a button by objectName; a missing one is reported as a non-fatal failure naming it,
  // and null is returned for the caller to check.
  QQuickItem* button(const char* name) {
    QQuickItem* item = h_->find(name);
    EXPECT_NE(item, nullptr) << name;
    return item;
  }
  // Reads the bench counter named after the button, e.g. "danger" reads danger_clicks.
  int clicks(const std::string& name) { return h_->get((name + "_clicks").c_str()).toInt(); }
  // Zeroes all five click counters and passed_keys, so each case that follows counts only its own
  // clicks and keys.
  void reset_counts() {
    for (const char* name : {"action", "danger", "toggle_off", "toggle", "color"}) {
      h_->set((std::string(name) + "_clicks").c_str(), 0);
    }
    h_->set("passed_keys", 0);
  }
  // Finds the box by the push buttons' objectName, then the colour button's; "fill" reads its
  // color, any other word reads its border's color. A missing box or border gives an invalid
  // QColor, which matches no expected colour.
  static QColor box_colour(QQuickItem* button, const char* what) {
    auto* box = button->findChild<QQuickItem*>(QStringLiteral("kit_button_box"));
    if (!box) box = button->findChild<QQuickItem*>(QStringLiteral("color_button_box"));
    if (!box) return {};
    if (std::string(what) == "fill") return box->property("color").value<QColor>();
    auto* pen = box->property("border").value<QObject*>();
    return pen ? pen->property("color").value<QColor>() : QColor();
  }
  // Covers the push buttons' label only; the colour button's label has another objectName, so for
  // it this returns an invalid QColor.
  static QColor label_colour(QQuickItem* button) {
    auto* label = button->findChild<QQuickItem*>(QStringLiteral("kit_button_label"));
    return label ? label->property("color").value<QColor>() : QColor();
  }

  std::unique_ptr<test::QmlHarness> h_;
};

// Each case gives focus to the button or to the bench, then compares border, fill and label with
// the table; only the border changes with focus, while fill and label follow kind and active.
TEST_F(WidgetKit, ButtonColoursFollowKindFocusAndActive) {
  struct Case {
    const char* button;
    bool try_focus;
    const char* border;
    const char* fill;
    const char* label;
  };
  const Case cases[] = {
      {"action", false, "#2A3A4F", "transparent", "#E8EDF3"},
      {"action", true, "#E8EDF3", "transparent", "#E8EDF3"},
      {"danger", false, "#D44040", "transparent", "#D44040"},
      {"danger", true, "#E8EDF3", "transparent", "#D44040"},
      {"toggle", false, "#C9A84C", "#C9A84C", "#0A0F18"},
      {"toggle", true, "#E8EDF3", "#C9A84C", "#0A0F18"},
      // An inactive toggle cannot take focus, so it keeps its dark look.
      {"toggle_off", false, "#2A3A4F", "#1A2332", "#7A8A9F"},
      {"toggle_off", true, "#2A3A4F", "#1A2332", "#7A8A9F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + (c.try_focus ? " focused" : " unfocused"));
    QQuickItem* b = button(c.button);
    ASSERT_NE(b, nullptr);
    if (c.try_focus) {
      b->forceActiveFocus();
    } else {
      bench()->forceActiveFocus();  // the bench takes focus away from every button
    }
    // Lets the focus change reach the bindings before colours are read.
    h_->process_events();
    // Forcing focus on toggle_off must not give it focus, so the expected focus is false for it in
    // both its cases.
    EXPECT_EQ(b->hasActiveFocus(), c.try_focus && std::string(c.button) != "toggle_off");
    EXPECT_EQ(box_colour(b, "border"), QColor(c.border));
    EXPECT_EQ(box_colour(b, "fill"), QColor(c.fill));
    EXPECT_EQ(label_colour(b), QColor(c.label));
    EXPECT_EQ(b->height(), 44);
  }
}

// The bench takes focus first, so the focus checked after the click must come from the click
// itself, and the counter reset just before must read exactly 1.
TEST_F(WidgetKit, AClickFocusesTheButtonAndRaisesClickedOnce) {
  for (const char* name : {"action", "danger", "toggle"}) {
    SCOPED_TRACE(name);
    reset_counts();
    bench()->forceActiveFocus();
    QQuickItem* b = button(name);
    h_->click(b);
    EXPECT_EQ(clicks(name), 1);
    EXPECT_TRUE(b->hasActiveFocus());
  }
}

// Clicking an inactive toggle raises nothing and leaves it unfocused.
TEST_F(WidgetKit, AnInactiveToggleTakesNeitherClickNorFocus) {
  QQuickItem* off = button("toggle_off");
  reset_counts();
  h_->click(off);
  EXPECT_EQ(clicks("toggle_off"), 0);
  EXPECT_FALSE(off->hasActiveFocus());

  // Tab navigation passes over it: from the danger button straight to the active toggle.
  button("danger")->forceActiveFocus();
  // In the bench's column toggle_off sits between danger and toggle, so landing on toggle shows
  // that Tab skipped it.
  h_->key(Qt::Key_Tab);
  EXPECT_FALSE(off->hasActiveFocus());
  EXPECT_TRUE(button("toggle")->hasActiveFocus());

  // A focused toggle that its user makes inactive drops its focus look and ignores keys.
  QQuickItem* on = button("toggle");
  on->forceActiveFocus();
  // Turning active off while the toggle holds focus: the border falls back to the inactive colour
  // and Return no longer clicks.
  on->setProperty("active", false);
  h_->process_events();
  EXPECT_EQ(box_colour(on, "border"), QColor("#2A3A4F"));
  reset_counts();
  // Counters were reset after the change, so zero here shows the key did not click.
  h_->key(Qt::Key_Return);
  EXPECT_EQ(clicks("toggle"), 0);
  // Turning active back on restores clicking, so the zero above came from active rather than from
  // a broken button.
  on->setProperty("active", true);
  h_->process_events();
  h_->click(on);
  EXPECT_EQ(clicks("toggle"), 1);
}

// For each push-button kind, checks which keys click it and which it leaves to its parent; the
// bench counts every key but Tab and Backtab that reaches it.
TEST_F(WidgetKit, EnterAndSpaceClickAndAreConsumedOtherKeysPassOn) {
  struct Case {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    bool clicks;
  };
  // Keypad Enter arrives as Key_Enter with KeypadModifier, a separate key from Return.
  const Case cases[] = {
      {"Return", Qt::Key_Return, Qt::NoModifier, true},
      {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, true},
      {"Space", Qt::Key_Space, Qt::NoModifier, true},
      {"A", Qt::Key_A, Qt::NoModifier, false},
      {"Escape", Qt::Key_Escape, Qt::NoModifier, false},
      {"Down", Qt::Key_Down, Qt::NoModifier, false},
  };
  for (const char* name : {"action", "danger", "toggle"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(name) + " " + c.what);
      QQuickItem* b = button(name);
      b->forceActiveFocus();
      reset_counts();
      h_->key(c.key, c.mods);
      EXPECT_EQ(clicks(name), c.clicks ? 1 : 0);
      // A clicking key is consumed by the button and never reaches the bench; any other key passes
      // on and is counted there once.
      EXPECT_EQ(h_->get("passed_keys").toInt(), c.clicks ? 0 : 1);
      EXPECT_TRUE(b->hasActiveFocus());
    }
  }
}

// The colour button clicks like the others but a click leaves focus off it, so the Return sent
// while the bench holds focus goes to the bench and adds no click.
TEST_F(WidgetKit, ColorButtonClicksWithoutTakingFocusOrKeys) {
  QQuickItem* b = button("color");
  reset_counts();
  bench()->forceActiveFocus();
  h_->click(b);
  EXPECT_EQ(clicks("color"), 1);
  EXPECT_FALSE(b->hasActiveFocus());
  EXPECT_EQ(b->height(), 32);
  EXPECT_EQ(b->width(), 122);
  EXPECT_EQ(box_colour(b, "fill").alpha(), 0);
  EXPECT_EQ(box_colour(b, "border"), QColor("#2A3A4F"));
  h_->key(Qt::Key_Return);
  EXPECT_EQ(clicks("color"), 1);
}

// A 60-wide colour button with a longer label: the label keeps its own width and overhangs both
// edges equally. E.g. a 100-wide label sits at x -20 and ends at 80, 20 past the right edge.
TEST(ColorButton, AWideLabelSpillsEvenlyAndAnEmptyOneStillClicks) {
  test::QmlHarness wide("ColorButton", {{"width", 60}, {"text", QStringLiteral("Accept into vault")},
                                        {"text_color", QColor("#0A0F18")}});
  ASSERT_TRUE(wide.loaded());
  auto* label = wide.find_object<QQuickItem>(QStringLiteral("color_button_label"));
  ASSERT_NE(label, nullptr);
  EXPECT_GT(label->width(), 60);
  EXPECT_LT(label->x(), 0);
  EXPECT_DOUBLE_EQ(label->x() + label->width() - 60, -label->x());
  EXPECT_DOUBLE_EQ(label->y(), (32 - label->height()) / 2);

  // Nothing set but the width: no fill, no border, no label, and the click still counts.
  test::QmlHarness bare("ColorButton", {{"width", 100}});
  ASSERT_TRUE(bare.loaded());
  auto* box = bare.find_object<QQuickItem>(QStringLiteral("color_button_box"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->property("color").value<QColor>().alpha(), 0);
  EXPECT_EQ(box->property("border").value<QObject*>()->property("color").value<QColor>().alpha(), 0);
  QSignalSpy clicked(bare.root(), SIGNAL(clicked()));
  // Clicking the root shows that a button with no fill, border or label still takes the click.
  bare.click(qobject_cast<QQuickItem*>(bare.root()));
  EXPECT_EQ(clicked.count(), 1);
}

// Four cases cover each mix of empty and set body and action label; a part exists only when its
// text is non-empty.
TEST(PageHeader, ShowsItsBodyAndActionOnlyWithTheirTexts) {
  struct Case {
    const char* body;
    const char* action_label;
  };
  const Case cases[] = {{"", ""}, {"The memories you keep", ""}, {"", "Export"}, {"Body", "Add"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("body '") + c.body + "' action '" + c.action_label + "'");
    test::QmlHarness h("PageHeader",
                       {{"width", 960}, {"title", QStringLiteral("Memories")},
                        {"body", QString::fromUtf8(c.body)},
                        {"action_label", QString::fromUtf8(c.action_label)}},
                       QSize(1000, 120));
    ASSERT_TRUE(h.loaded());
    // The spy is attached before any click, so it counts every action() emitted in this case.
    QSignalSpy action(h.root(), SIGNAL(action()));
    QQuickItem* body = h.find(QStringLiteral("page_header_body"));
    QQuickItem* button = h.find(QStringLiteral("page_header_action"));
    QQuickItem* title = h.find(QStringLiteral("page_header_title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(body != nullptr, std::string(c.body) != "");
    EXPECT_EQ(button != nullptr, std::string(c.action_label) != "");
    if (body) {
      EXPECT_EQ(body->property("text").toString(), QString::fromUtf8(c.body));
    }
    if (button) {
      EXPECT_EQ(button->property("text").toString(), QString::fromUtf8(c.action_label));
      // The action button has a fixed 130 width and is always active, so one click raises action()
      // once.
      EXPECT_EQ(button->width(), 130);
      EXPECT_TRUE(button->property("active").toBool());
      h.click(button);
      EXPECT_EQ(action.count(), 1);
    } else {
      // The point is the centre a button would have: 960 less 16 gives a right edge at 944, less
      // half of 130 gives x 879, and y 36 is half the 72 height; clicking there must raise
      // nothing.
      h.click_at(QPointF(960 - 16 - 65, 36));  // where the button would be
      EXPECT_EQ(action.count(), 0);
    }
    if (!body) {
      // The title alone sits in the middle of the 72-high card.
      const QPointF centre = title->mapToScene(QPointF(0, title->height() / 2));
      EXPECT_NEAR(centre.y(), 36, 1);
    }
    // implicitHeight is 73 in all four cases, so leaving out the body or the action does not
    // shrink the header.
    EXPECT_EQ(h.root()->property("implicitHeight").toDouble(), 73);
  }
}

// The header reacts to text changes after load: set texts create the body and action items, and
// empty QStrings remove them, so find no longer reaches them.
TEST(PageHeader, CreatesAndDropsItsBodyAndActionAsTheirTextsChange) {
  test::QmlHarness h("PageHeader", {{"width", 960}, {"title", QStringLiteral("Inbox")}},
                     QSize(1000, 120));
  ASSERT_TRUE(h.loaded());
  EXPECT_EQ(h.find(QStringLiteral("page_header_body")), nullptr);
  h.set("body", QStringLiteral("Items waiting"));
  h.set("action_label", QStringLiteral("Accept all"));
  EXPECT_NE(h.find(QStringLiteral("page_header_body")), nullptr);
  EXPECT_NE(h.find(QStringLiteral("page_header_action")), nullptr);
  h.set("body", QString());
  h.set("action_label", QString());
  EXPECT_EQ(h.find(QStringLiteral("page_header_body")), nullptr);
  EXPECT_EQ(h.find(QStringLiteral("page_header_action")), nullptr);
}

TEST(StatCard, CentresItsThreeLinesBetweenTheirPadding) {
  test::QmlHarness h("StatCard",
                     {{"width", 400}, {"icon", QStringLiteral("📭")},
                      {"title", QStringLiteral("Nothing here yet")},
                      {"body", QStringLiteral("Evidence you add will be listed on this page once it "
                                              "has been stored in the vault.")}});
  ASSERT_TRUE(h.loaded());
  auto* icon = h.find(QStringLiteral("stat_card_icon"));
  auto* title = h.find(QStringLiteral("stat_card_title"));
  auto* body = h.find(QStringLiteral("stat_card_body"));
  ASSERT_TRUE(icon && title && body);
  EXPECT_EQ(icon->y(), 48);
  EXPECT_EQ(title->y(), icon->y() + icon->height() + 10);
  EXPECT_EQ(body->y(), title->y() + title->height() + 10);
  EXPECT_EQ(h.root()->property("implicitHeight").toDouble(), body->y() + body->height() + 48);
  EXPECT_GT(body->property("lineCount").toInt(), 1);  // word-wrapped within the card
  // All three lines span the full 400 card width and centre their text, so the centring comes from
  // alignment, not from position.
  for (QQuickItem* line : {icon, title, body}) {
    EXPECT_EQ(line->width(), 400);
    EXPECT_EQ(line->property("horizontalAlignment").toInt(), Qt::AlignHCenter);
  }
  EXPECT_EQ(icon->property("color").value<QColor>(), QColor("#E8EDF3"));
  EXPECT_EQ(title->property("color").value<QColor>(), QColor("#E8EDF3"));
  EXPECT_EQ(body->property("color").value<QColor>(), QColor("#7A8A9F"));
}

// Every text of the kit, filled with markup.
const char* const kMarkupBench = R"(
import QtQuick
import Keepwell

Item {
    width: 960
    height: 600
    property string markup: "<b>x</b><img src=\"logo.png\">"
    Column {
        width: 960
        ActionButton { width: 160; text: markup }
        DangerButton { width: 160; text: markup }
        ToggleButton { width: 160; text: markup }
        ColorButton { width: 122; text: markup; text_color: "white" }
        StatCard { width: 400; icon: markup; title: markup; body: markup }
        PageHeader { width: 960; title: markup; body: markup; action_label: markup }
        PlainLabel { objectName: "plain"; text: "<b>x</b>" }
        Text { objectName: "styled"; textFormat: Text.StyledText; font.pixelSize: 13; text: "<b>x</b>" }
    }
}
)";

// Walks every descendant of the markup bench; each QQuickText except the styled control must be
// set to plain text and keep the markup as typed.
TEST(PlainText, MarkupInAnyKitTextShowsLiterally) {
  test::QmlHarness h(test::write_qml_fixture("MarkupBench.qml", kMarkupBench), {}, QSize(1000, 640));
  ASSERT_TRUE(h.loaded());
  int texts = 0;
  for (QQuickItem* item : h.root()->findChildren<QQuickItem*>()) {
    // inherits matches by C++ class name, so every Text, including those inside the kit
    // components, is checked.
    if (!item->inherits("QQuickText") || item->objectName() == "styled") continue;
    SCOPED_TRACE(item->property("text").toString().toStdString());
    ++texts;
    EXPECT_EQ(item->property("textFormat").toInt(), Qt::PlainText);
    EXPECT_TRUE(item->property("text").toString().startsWith("<b>x</b>"));
  }
  // Four buttons, the card's three lines, the header's title, body and button, the label.
  EXPECT_EQ(texts, 11);
  // The literal characters take far more room than the one bold "x" that markup would draw.
  auto* plain = h.find(QStringLiteral("plain"));
  auto* styled = h.find(QStringLiteral("styled"));
  ASSERT_TRUE(plain && styled);
  // The styled control draws the same markup as one bold x, so a plain label more than four times
  // as wide shows the tags were drawn as characters.
  EXPECT_GT(plain->implicitWidth(), 4 * styled->implicitWidth());
  h.save_png("kit_markup");
}

// The kit at a glance, for looking at.
const char* const kGallery = R"(
import QtQuick
import Keepwell

Rectangle {
    width: 1000
    height: 760
    color: "#0C0E14"
    Column {
        x: 20
        y: 20
        width: 960
        spacing: 16
        PageHeader { width: 960; title: "Memories"; body: "Everything you have kept, newest first"; action_label: "Add memory" }
        PageHeader { width: 960; title: "Evidence" }
        Row {
            spacing: 12
            ActionButton { width: 150; text: "Open dashboard" }
            DangerButton { width: 150; text: "Open Remove Me" }
            ToggleButton { width: 150; text: "Save Changes" }
            ToggleButton { width: 150; text: "Send feedback"; active: false }
            ActionButton { objectName: "focused"; width: 150; text: "Focused" }
        }
        Row {
            spacing: 8
            ColorButton { width: 122; bg_color: "transparent"; text_color: "#E8EDF3"; border_color: "#2A3A4F"; text: "Reject" }
            ColorButton { width: 148; bg_color: "#C9A84C"; text_color: "#0A0F18"; border_color: "#C9A84C"; text: "Accept into vault" }
            ColorButton { width: 120; bg_color: "#C9A84C"; text_color: "#0A0F18"; border_color: "#C9A84C"; text: "Send" }
        }
        Item {
            width: 960
            height: 32
            ColorButton { x: 200; width: 60; bg_color: "#1A2332"; text_color: "#E8EDF3"; border_color: "#2A3A4F"; text: "A label wider than its button" }
        }
        Rectangle {
            width: 960
            height: stat.height
            color: "#111827"
            radius: 8
            StatCard { id: stat; width: 960; icon: "📭"; title: "No evidence yet"; body: "Evidence you store in the vault is listed here, with where it came from and when it was added." }
        }
        PlainLabel { text: "Plain text: <b>not bold</b> <img src=\"logo.png\"> & stays literal" }
    }
}
)";

// A screenshot for people to look at: one action button is given focus before the grab, and only a
// non-null frame is checked before it is saved.
TEST(WidgetKitGallery, Screenshot) {
  test::QmlHarness h(test::write_qml_fixture("KitGallery.qml", kGallery), {}, QSize(1000, 760));
  ASSERT_TRUE(h.loaded());
  h.window()->requestActivate();
  h.find(QStringLiteral("focused"))->forceActiveFocus();
  const QImage frame = h.grab();
  ASSERT_FALSE(frame.isNull());
  h.save_png("widget_kit");
}

}  // namespace
}  // namespace kw
