#pragma once
// The guided tour: eight steps over seven pages, shown over sample rows and counters so that
// every page has something to show, even in an empty or locked vault. Ending the tour puts the
// vault's own data back.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell_context.h"
#include "common/strict_json.h"
#include "ui/app_shell/app_shell.h"
#include "ui/app_shell/rows.h"

namespace kw::ui {

inline constexpr int kTourStepCount = 8;

struct TourStep {
  std::string_view page;
  std::string_view text;
};

// The eight steps in order.
const std::array<TourStep, kTourStepCount>& tour_steps();

// The rows and counters shown while the tour runs.
struct TourSample {
  std::vector<MemoryRow> memories;
  std::vector<ActivityRow> activity;
  std::vector<InboxRow> inbox;
  // total, then one count per kind in the usual kind order.
  std::array<std::int32_t, 7> counts{};
  bool operator==(const TourSample&) const = default;
};

// The sample shown when the file is missing or broken.
TourSample tour_fallback_sample();

// The count under `key` of an object: an integer within the signed 64-bit range, cut to its
// low 32 bits; anything else counts 0.
std::int32_t json_count(const json& object, std::string_view key);

// The sample of a parsed file: every key optional, unusable elements skipped.
TourSample tour_sample_from_json(const json& root);

// Reads the sample file; a missing, unreadable or unparsable file gives the built-in sample
// and one line on standard error saying why.
TourSample load_tour_sample(const std::filesystem::path& file);

// "tour_sample.json" in the shipped resources (platform::shipped_data_dir).
std::filesystem::path tour_sample_path();

// Shows step `step` (0 to 7; others do nothing): its page (the inbox on its inbound tab),
// header, text and step label.
void show_tour_step(const AppShell& shell, const app::ShellContext& context, int step);

// Handlers of start_tour, tour_next, tour_prev and end_tour.
void on_start_tour(const AppShell& shell, const app::ShellContext& context);
void on_tour_next(const AppShell& shell, const app::ShellContext& context);
void on_tour_prev(const AppShell& shell, const app::ShellContext& context);
void on_end_tour(const AppShell& shell);

// Shows the running tour's sample and current step again (nothing when no tour runs): after a
// language change has reset the window's data and texts.
void show_tour_again(const AppShell& shell, const app::ShellContext& context);

// True while the tour runs.
bool tour_running(const AppShell& shell);

// True while the tour runs and the inbox rows on screen are its sample rows: the inbox's
// handlers then have no real item on screen to act on. Once a refresh has put the folder's rows
// on screen, they act as at any other time.
bool tour_sample_inbox_shown(const AppShell& shell);

// Fills the inbox detail texts from the sample row at `index` (title, source, kind, date, tags,
// and the summary as the content) with no selected id; an index outside the sample does nothing.
void show_tour_sample_item(const AppShell& shell, int index);

}  // namespace kw::ui
