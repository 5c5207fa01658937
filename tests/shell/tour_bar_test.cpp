// The guided tour's bar: which buttons exist for a step, their sizes and labels, what they
// raise, the bar's height and that the open bar takes the clicks that land on it.

#include <gtest/gtest.h>

#include "shell/shell_fixture.h"
#include "support/wait.h"

namespace kw {
namespace {

using test::ShellWindow;

void open_tour(ShellWindow& w, int total, int step) {
  w.h.set("tour_total", total);
  w.h.set("tour_step", step);
  w.h.set("tour_step_label", QString("🔦  Step %1 of %2").arg(step + 1).arg(total));
  w.h.set("tour_text", "The dashboard shows your vault at a glance.");
  w.h.set("tour_active", true);
  w.h.wait_in_place(w.find("tour_bar"));  // the 200 ms opening
}

void wait_closed(ShellWindow& w) {
  QQuickItem* bar = w.find("tour_bar");
  test::wait_until([bar] { return !bar->isVisible(); }, "the tour bar to close");
}

struct Step {
  int total;
  int step;
  bool prev;
  bool end;
  int next_width;
  const char* next_label;
  const char* next_raises;
  int buttons_width;
};

TEST(TourBar, ButtonsFollowTheStep) {
  const Step table[] = {
      {8, 0, false, true, 64, "Next →", "tour_next", 142},
      {8, 1, true, true, 64, "Next →", "tour_next", 214},
      {8, 6, true, true, 64, "Next →", "tour_next", 214},
      {8, 7, true, false, 88, "Finish ✓", "end_tour", 160},
      {1, 0, false, false, 88, "Finish ✓", "end_tour", 88},
      {8, 9, true, false, 64, "Next →", "tour_next", 136},  // beyond the last step
  };
  ShellWindow w;
  ASSERT_TRUE(w.h.loaded());
  w.unlock();
  for (const Step& s : table) {
    SCOPED_TRACE(testing::Message() << "total " << s.total << " step " << s.step);
    open_tour(w, s.total, s.step);
    EXPECT_EQ(w.find("tour_prev_button") != nullptr, s.prev);
    EXPECT_EQ(w.find("tour_end_button") != nullptr, s.end);
    QQuickItem* next = w.find("tour_next_button");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->width(), s.next_width);
    EXPECT_EQ(next->height(), 30);
    EXPECT_EQ(w.find("tour_next_label")->property("text").toString(), QString(s.next_label));
    EXPECT_EQ(w.find("tour_buttons")->width(), s.buttons_width);
    EXPECT_EQ(w.scene_rect(next).y(), 708) << "the buttons sit at the top of the bar";
    if (s.prev) {
      EXPECT_EQ(w.scene_rect(w.find("tour_prev_button")).size(), QSizeF(64, 30));
    }
    if (s.end) {
      EXPECT_EQ(w.scene_rect(w.find("tour_end_button")).size(), QSizeF(70, 30));
    }

    w.calls.clear();
    w.click("tour_next_button");
    EXPECT_EQ(w.names(), std::vector<std::string>{s.next_raises}) << "one callback per click";
    if (s.prev) {
      w.calls.clear();
      w.click("tour_prev_button");
      EXPECT_EQ(w.names(), std::vector<std::string>{"tour_prev"});
    }
    if (s.end) {
      w.calls.clear();
      w.click("tour_end_button");
      EXPECT_EQ(w.names(), std::vector<std::string>{"end_tour"});
    }
    // The window changes no tour property itself.
    EXPECT_EQ(w.h.get("tour_step").toInt(), s.step);
    EXPECT_TRUE(w.h.get("tour_active").toBool());
  }
}

TEST(TourBar, OpensTo112AtTheBottomAndClosesToNothing) {
  ShellWindow w;
  ASSERT_TRUE(w.h.loaded());
  w.unlock();
  QQuickItem* bar = w.find("tour_bar");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->height(), 0);
  EXPECT_EQ(bar->opacity(), 0);
  QImage closed = w.h.grab();
  EXPECT_PIXEL(closed, 600, 800, "#090D14");  // the footer shows

  open_tour(w, 8, 2);
  EXPECT_EQ(w.scene_rect(bar), QRectF(0, 708, 1240, 112));
  EXPECT_EQ(bar->opacity(), 1);
  QImage open = w.h.grab();
  EXPECT_PIXEL(open, 600, 707, "#0C0E14");  // page area above the bar
  EXPECT_PIXEL(open, 600, 708, "#C9A84C");  // 2 px border
  EXPECT_PIXEL(open, 600, 709, "#C9A84C");
  EXPECT_PIXEL(open, 600, 712, "#0D1624");  // card
  EXPECT_PIXEL(open, 5, 800, "#0D1624");    // over the footer
  EXPECT_PIXEL(open, 1239, 760, "#C9A84C");
  EXPECT_PIXEL(open, 600, 819, "#C9A84C");

  // Ending the tour mid-animation reverses from where the bar is. The test's clock drives the
  // animation, so the middle is seen however slowly the machine runs.
  test::ManualAnimationClock clock;
  w.h.set("tour_active", false);
  clock.advance_by(60);
  EXPECT_GT(bar->height(), 0);
  EXPECT_LT(bar->height(), 112);
  clock.advance_by(200);
  EXPECT_EQ(bar->height(), 0);
  EXPECT_FALSE(bar->isVisible());
}

TEST(TourBar, TheOpenBarTakesItsClicksAndTheClosedBarNone) {
  ShellWindow w;
  ASSERT_TRUE(w.h.loaded());
  w.h.set("footer_quit", "Quit");
  w.unlock();
  QQuickItem* quit = w.find("quit_button");
  ASSERT_NE(quit, nullptr);
  const QPointF quit_center = w.scene_rect(quit).center();
  const QPointF guide_center = w.scene_rect(w.find("guide_button")).center();

  open_tour(w, 8, 3);
  w.h.click_at(quit_center);
  w.h.click_at(guide_center);
  w.h.click_at(QPointF(60, 790));   // the bar's empty left end over the footer
  w.h.click_at(QPointF(600, 712));  // the card
  EXPECT_TRUE(w.calls.empty()) << "nothing beneath the open bar is reached";

  w.h.set("tour_active", false);
  wait_closed(w);
  w.h.click_at(quit_center);
  EXPECT_EQ(w.names(), std::vector<std::string>{"exit_app"});
}

}  // namespace
}  // namespace kw
