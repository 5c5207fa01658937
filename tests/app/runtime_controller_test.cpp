#include "app/runtime_controller.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "decision/panic.h"

namespace kw::app {
namespace {

TEST(RuntimeController, HoldsThePanelMessageAcrossLocks) {
  auto rc = RuntimeController::create();
  {
    auto g = rc->lock();
    ASSERT_TRUE(g.ok());
    EXPECT_FALSE(g->panel_message().has_value());
    g->panel_message() = "Vault unlocked";
  }
  auto g = rc->lock();
  ASSERT_TRUE(g.ok());
  EXPECT_EQ(g->panel_message(), "Vault unlocked");
}

TEST(RuntimeController, AHolderEndingAbnormallyPoisonsIt) {
  auto rc = RuntimeController::create();
  decision::set_panic_hook([](const decision::PanicInfo&) {});
  auto caught = decision::catch_panic([&] {
    auto g = rc->lock();
    ASSERT_TRUE(g.ok());
    g->panel_message() = "half-written";
    decision::panic("failed while holding the controller");
  });
  decision::set_panic_hook(nullptr);
  ASSERT_TRUE(caught.has_value());
  EXPECT_TRUE(rc->is_poisoned());
  auto again = rc->lock();
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error(), RuntimeController::kPoisonedText);
  // A failed lock leaves the mutex free: a second attempt fails the same way instead of hanging.
  EXPECT_FALSE(rc->lock().ok());
}

TEST(RuntimeController, UnwindingThatDoesNotPassTheHolderLeavesItClean) {
  auto rc = RuntimeController::create();
  try {
    auto g = rc->lock();
    ASSERT_TRUE(g.ok());
    try {
      throw std::runtime_error("handled inside");
    } catch (const std::runtime_error&) {
    }
  } catch (...) {
    FAIL();
  }
  EXPECT_FALSE(rc->is_poisoned());
  // A guard made while an exception is already in flight (a destructor's clean-up) and released
  // normally does not poison either.
  struct Cleanup {
    RuntimeController* rc;
    ~Cleanup() {
      auto g = rc->lock();
      if (g.ok()) g->panel_message() = "cleaned";
    }
  };
  try {
    Cleanup c{rc.get()};
    throw 1;
  } catch (int) {
  }
  EXPECT_FALSE(rc->is_poisoned());
  EXPECT_EQ(rc->lock()->panel_message(), "cleaned");
}

}  // namespace
}  // namespace kw::app
