// Frames of the window in its main states, saved for review (build/default/screenshots/),
// each with a few pixels checked so that a blank or misplaced frame fails.

#include <gtest/gtest.h>

#include "shell/shell_fixture.h"
#include "support/wait.h"

namespace kw {
namespace {

using test::ShellWindow;

// Fills the labels of the chrome and gate so the saved frames show text rather than empty labels.
// fromUtf8 keeps the non-ASCII separator in footer_links intact.
void set_texts(ShellWindow& w) {
  const std::pair<const char*, const char*> texts[] = {
      {"tagline", "Your memories, your keys"}, {"version", "Keepwell 0.3.1"},
      {"nav_home", "Home"},         {"nav_memories", "Memories"}, {"nav_activity", "Activity"},
      {"nav_record", "My Story"},   {"nav_inbox", "Inbox"},       {"nav_sharing", "Sharing"},
      {"nav_about", "About"},       {"nav_feedback", "Feedback"}, {"nav_settings", "Settings"},
      {"footer_quit", "Quit"},
      {"footer_links", "Keepwell · Lodestar platform · local vault, no account"},
      {"passphrase_label", "Passphrase"}, {"confirm_passphrase_label", "Confirm passphrase"}};
  for (const auto& [name, text] : texts) w.h.set(name, QString::fromUtf8(text));
}

TEST(Screens, LockedGateInCreateAndUnlockMode) {
  ShellWindow w;
  ASSERT_TRUE(w.h.loaded());
  set_texts(w);
  w.h.set("runtime_title", "Create your vault");
  w.h.set("runtime_detail", "Choose a passphrase. It is never stored: without it the vault stays closed.");
  w.h.set("primary_action_label", "Create Vault");
  // needs_vault true together with the confirm label and an error message puts the gate in create
  // mode with everything visible at once.
  w.h.set("needs_vault", true);
  w.h.set("show_passphrase", true);
  w.h.set("show_primary_action", true);
  w.h.set("runtime_message", "The passphrases do not match.");
  QImage create = w.h.grab();
  w.h.save_png("gate_create");
  // A single sampled pixel makes a blank or shifted frame fail, while the saved file is there for
  // a human to look at.
  EXPECT_PIXEL(create, 620, 30, "#0C0E14");

  // The same window is switched to unlock mode. That frame is only saved, not checked.
  w.h.set("runtime_title", "Unlock your vault");
  w.h.set("runtime_detail", "Enter your passphrase to open the vault.");
  w.h.set("primary_action_label", "Unlock");
  w.h.set("needs_vault", false);
  w.h.set("runtime_message", "");
  w.h.save_png("gate_unlock");
}

TEST(Screens, UnlockedShellOpenTourAndDetailOverlay) {
  ShellWindow w;
  ASSERT_TRUE(w.h.loaded());
  set_texts(w);
  w.unlock("home");
  QImage shell = w.h.grab();
  w.h.save_png("shell_home");
  EXPECT_PIXEL(shell, 636, 20, "#1A2332");

  // The step label is set separately from tour_step, so both are given.
  w.h.set("tour_step", 3);
  w.h.set("tour_step_label", "🔦  Step 4 of 8");
  w.h.set("tour_text", "My Story gathers who you are: your signals, one artifact per memory and "
                       "where you are heading.");
  w.h.set("active_page", "record");
  w.h.set("tour_active", true);
  // Waits until the tour bar has reached its place, so the grab does not catch it mid-way.
  ASSERT_TRUE(w.h.wait_in_place(w.find("tour_bar")));
  QImage tour = w.h.grab();
  w.h.save_png("shell_tour");
  EXPECT_PIXEL(tour, 600, 708, "#C9A84C");

  w.h.set("tour_active", false);
  QQuickItem* bar = w.find("tour_bar");
  // The bar must be hidden before the overlay frame, or it would show up in it.
  test::wait_until([bar] { return !bar->isVisible(); }, "the tour bar to close");
  w.h.set("active_page", "memories");
  w.h.set("detail_icon", "🏆");
  w.h.set("detail_title", "Finished the city marathon");
  w.h.set("detail_kind_label", "Achievement");
  w.h.set("detail_source", "manual");
  w.h.set("detail_created", "2024-05-01T10:00:00+00:00");
  w.h.set("detail_updated", "2024-05-02T11:30:00.250+00:00");
  w.h.set("detail_id", "mem_1714557600000_123456");
  w.h.set("detail_tags", QStringList{"running", "health", "2024"});
  w.h.set("detail_view", "text");
  w.h.set("detail_text", "Four hours and twelve minutes, most of it in the rain.");
  w.h.set("edit_title", "Finished the city marathon");
  w.h.set("edit_description", "Four hours and twelve minutes, most of it in the rain.");
  w.h.set("edit_tags", "running, health, 2024");
  w.h.set("edit_source", "manual");
  w.h.set("detail_status", "Saved.");
  w.h.set("detail_status_visible", true);
  // Opened last, after every field it shows has been filled.
  w.h.set("detail_open", true);
  QImage overlay = w.h.grab();
  w.h.save_png("shell_detail");
  EXPECT_PIXEL(overlay, 280, 400, "#2A3A4F");
  w.h.set("detail_confirm_delete", true);
  // The armed delete confirmation is only saved, with no pixel check.
  w.h.save_png("shell_detail_armed");
}

}  // namespace
}  // namespace kw
