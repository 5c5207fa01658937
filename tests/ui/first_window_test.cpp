/*
 * Loads AppShell and checks its fixed 1240x820 window, its title, and the colour at pixel (5,5) of
 * a grab of that size, then saves the frame.
 */
#include <gtest/gtest.h>

#include "support/qml_harness.h"

namespace kw {
namespace {

TEST(FirstWindow, OpensAtItsFixedSize) {
  test::QmlHarness h("AppShell");
  ASSERT_TRUE(h.loaded());
  EXPECT_EQ(h.window()->width(), 1240);
  EXPECT_EQ(h.window()->height(), 820);
  EXPECT_EQ(h.window()->title(), "Keepwell");
  QImage frame = h.grab();
  ASSERT_EQ(frame.size(), QSize(1240, 820));
  EXPECT_EQ(frame.pixelColor(5, 5), QColor("#0C0E14"));
  h.save_png("first_window");
}

}  // namespace
}  // namespace kw
