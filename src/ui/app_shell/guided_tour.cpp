/*
 * Runs the guided tour: a fixed list of steps, each naming a page and its text, shown over sample
 * rows and counters read from a shipped JSON file or built in. on_start_tour loads the sample into
 * the function-static behind shown_sample, shows it, turns the tour on and shows step 0. Next and
 * prev move one step without wrapping, and on_end_tour drops the kept sample and puts the vault's
 * own data back. show_tour_again, tour_sample_inbox_shown and show_tour_sample_item all read that
 * kept sample to redraw it, or to tell whether the inbox cards on screen are the sample's. Parsing
 * is lenient: missing keys, wrong types and rows lacking required texts are skipped rather than
 * failing.
 */
#include "ui/app_shell/guided_tour.h"

#include <limits>
#include <optional>

#include "common/files.h"
#include "platform/paths.h"
#include "ui/app_shell/controller.h"
#include "ui/app_shell/inbox_screen.h"
#include "ui/app_shell/shell_helpers.h"
#include "vault/inbox.h"
#include "vault/session_key.h"

namespace kw::ui {
namespace {

// 4u << 20 is 4,194,304 bytes. This is the limit handed to read_file, and whatever error read_file
// returns sends load_tour_sample to the fallback.
constexpr std::uint64_t kMaxSampleBytes = 4u << 20;

QString q(std::string_view text) {
  // The explicit size means the view does not need to be null-terminated.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A text field of a row object: nothing when missing or not a text.
std::optional<QString> text_field(const json& row, const char* key) {
  auto it = row.find(key);
  if (it == row.end() || !it->is_string()) return std::nullopt;
  return q(it->get_ref<const std::string&>());
}

QString text_or(const json& row, const char* key, std::string_view fallback) {
  return text_field(row, key).value_or(q(fallback));
}

// The objects of the list under `key`, in file order; nothing when it is no list.
const json* list_of(const json& root, const char* key) {
  auto it = root.find(key);
  if (it == root.end() || !it->is_array()) return nullptr;
  return &*it;
}

// A row needs both item_id and title, or it is dropped. The other fields default to an empty text
// or an icon. The values are positional, so they must follow MemoryRow's member order.
std::optional<MemoryRow> memory_row_of(const json& e) {
  if (!e.is_object()) return std::nullopt;
  auto item_id = text_field(e, "item_id");
  auto title = text_field(e, "title");
  if (!item_id || !title) return std::nullopt;
  return MemoryRow{text_or(e, "icon", "📦"), *item_id, text_or(e, "meta", ""),
                   text_or(e, "summary", ""), text_or(e, "tag_text", ""), *title};
}

// Only action is required; each other field has its own default.
std::optional<ActivityRow> activity_row_of(const json& e) {
  if (!e.is_object()) return std::nullopt;
  auto action = text_field(e, "action");
  if (!action) return std::nullopt;
  return ActivityRow{*action, text_or(e, "detail", ""), text_or(e, "device", ""),
                     text_or(e, "icon", "•"), text_or(e, "source", ""), text_or(e, "time", "")};
}

std::optional<InboxRow> inbox_row_of(const json& e) {
  if (!e.is_object()) return std::nullopt;
  auto item_id = text_field(e, "item_id");
  auto title = text_field(e, "title");
  if (!item_id || !title) return std::nullopt;
  return InboxRow{*item_id,
                  text_or(e, "kind", ""),
                  text_or(e, "published_at", ""),
                  text_or(e, "source_app", ""),
                  text_or(e, "summary", ""),
                  text_or(e, "tag_text", ""),
                  *title};
}

template <class Row, class Make>
std::vector<Row> rows_of(const json& root, const char* key, Make make) {
  std::vector<Row> rows;
  if (const json* list = list_of(root, key)) {
    for (const json& element : *list) {
      if (auto row = make(element)) rows.push_back(std::move(*row));
    }
  }
  return rows;
}

// The order must match counts and set_counters: index 0 is the total, then one count per kind.
constexpr std::array<const char*, 7> kCountKeys = {"total",      "achievement", "evidence",
                                                   "reflection", "aspiration",  "snapshot",
                                                   "connection"};

void set_counters(const AppShell& shell, const std::array<std::int32_t, 7>& counts) {
  auto text = [](std::int32_t n) { return QString::number(n); };
  shell.set_stat_total(text(counts[0]));
  shell.set_stat_achievement(text(counts[1]));
  shell.set_stat_evidence(text(counts[2]));
  shell.set_stat_reflection(text(counts[3]));
  shell.set_stat_aspiration(text(counts[4]));
  shell.set_stat_snapshot(text(counts[5]));
  shell.set_stat_connection(text(counts[6]));
}

// The sample the running tour shows: kept to tell its inbox rows from the folder's, and to show
// it again after the window's data was reset.
std::optional<TourSample>& shown_sample() {
  // A function-static holds one sample for the whole process, not one per window. Empty means no
  // tour sample is kept.
  static std::optional<TourSample> sample;
  return sample;
}

void show_sample(const AppShell& shell, const TourSample& sample) {
  shell.set_memory_rows(sample.memories);
  shell.set_recent_memories(sample.memories);
  shell.set_activity_rows(sample.activity);
  // The activity page's count goes with the rows it shows.
  shell.set_activity_count(static_cast<int>(sample.activity.size()));
  shell.set_inbox_items(sample.inbox);
  set_counters(shell, sample.counts);
  // For three sample rows this reads "3 item(s) waiting for review".
  shell.set_inbox_count_text(
      QStringLiteral("%1 item(s) waiting for review").arg(static_cast<qulonglong>(sample.inbox.size())));
}

// Whether the inbox rows on screen are exactly these rows, field by field.
bool inbox_rows_shown(const AppShell& shell, const std::vector<InboxRow>& rows) {
  // The row counts are compared first. Then each expected key is compared as a string, and keys
  // present only on screen are ignored.
  const QVariantList shown = shell.get("inbox_items").toList();
  if (shown.size() != static_cast<qsizetype>(rows.size())) return false;
  for (qsizetype i = 0; i < shown.size(); ++i) {
    const QVariantMap on_screen = shown.at(i).toMap();
    const QVariantMap expected = rows[static_cast<std::size_t>(i)].to_variant();
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
      if (on_screen.value(it.key()).toString() != it.value().toString()) return false;
    }
  }
  return true;
}

}  // namespace

const std::array<TourStep, kTourStepCount>& tour_steps() {
  // There are eight steps over seven pages, and home is both the first and the last. Each page
  // value is also the name passed to set_active_page.
  static const std::array<TourStep, kTourStepCount> steps = {{
      {"home",
       "Welcome to Keepwell — your personal vault. This is your dashboard. It shows what you've "
       "stored, what's arrived, and what's been done. Nothing here belongs to an institution or an "
       "employer. It's yours."},
      {"memories",
       "Every breakthrough, failure, risk, and confidence-building moment lives here. These are "
       "your MVRs — the real ones. Not a GPA. Not a certificate. The moments that actually shaped "
       "you."},
      {"record",
       "My Story is your assembled identity in one view — skills, artifacts, and where you're "
       "headed. It's the signal behind the résumé. You build it from your memories, not from what "
       "a system decides to record."},
      {"inbox",
       "Evidence arrives here from Stagelink and other sources. A résumé upload, a transcript "
       "scan, a reflection. Nothing enters your vault automatically — you review it first and "
       "decide what belongs."},
      {"sharing",
       "Nothing in your vault leaves without you. These are your sharing rules. You decide what "
       "to share, with whom, and for how long. The default is private. Every outbound action is "
       "logged."},
      {"activity",
       "Every action in your vault is recorded here — unlocks, memory saves, shares, deletions. "
       "Total transparency on your own data. You can see exactly what happened and when."},
      {"settings",
       "Your passphrase is yours alone — Keepwell never stores it. From here you can export "
       "everything, change your passphrase, or remove yourself entirely. Your data, your rules, "
       "your exit."},
      {"home",
       "Tour complete. Your vault is ready. Start by adding a memory — a win, a lesson, or "
       "something you're working toward. This is the foundation of your story."},
  }};
  return steps;
}

// The fallback holds one memory, one activity row and no inbox rows. Its counts set the total and
// the achievement count to 1 each.
TourSample tour_fallback_sample() {
  TourSample s;
  s.memories.push_back(MemoryRow{
      QStringLiteral("🏆"), QStringLiteral("tour-fallback-001"), QStringLiteral("Achievement · Today"),
      QStringLiteral("This is what a memory looks like. Add your own when the tour ends."),
      QStringLiteral("Achievement"), QStringLiteral("Sample memory — a moment that mattered")});
  s.activity.push_back(ActivityRow{QStringLiteral("Tour started"),
                                   QStringLiteral("Guided tour in progress"),
                                   QStringLiteral("this device"), QStringLiteral("🔦"),
                                   QStringLiteral("Keepwell"), QStringLiteral("Just now")});
  s.counts = {1, 1, 0, 0, 0, 0, 0};
  return s;
}

std::int32_t json_count(const json& object, std::string_view key) {
  if (!object.is_object()) return 0;
  auto it = object.find(std::string(key));
  if (it == object.end()) return 0;
  std::uint64_t bits = 0;
  // The JSON library reports unsigned values as integers too, so signed values are picked out
  // first. Non-negative numbers parsed from text are usually stored as unsigned.
  if (it->is_number_integer() && !it->is_number_unsigned()) {
    bits = static_cast<std::uint64_t>(it->get<std::int64_t>());
  } else if (it->is_number_unsigned()) {
    const std::uint64_t u = it->get<std::uint64_t>();
    // An unsigned value above the signed 64-bit maximum counts as 0.
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return 0;
    bits = u;
  } else {
    return 0;
  }
  // The low 32 bits, read as a signed number.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits & 0xFFFFFFFFu));
}

TourSample tour_sample_from_json(const json& root) {
  TourSample s;
  if (!root.is_object()) return s;
  s.memories = rows_of<MemoryRow>(root, "memories", memory_row_of);
  s.activity = rows_of<ActivityRow>(root, "activity", activity_row_of);
  s.inbox = rows_of<InboxRow>(root, "inbox", inbox_row_of);
  auto stats = root.find("stats");
  // Without "stats" the counts stay zero. A "stats" that is not an object also gives zeros,
  // through json_count's own check.
  if (stats != root.end()) {
    for (std::size_t i = 0; i < kCountKeys.size(); ++i) s.counts[i] = json_count(*stats, kCountKeys[i]);
  }
  return s;
}

std::filesystem::path tour_sample_path() {
  return platform::shipped_data_dir() / "tour_sample.json";
}

TourSample load_tour_sample(const std::filesystem::path& file) {
  auto text = read_file(file, kMaxSampleBytes);
  if (!text.ok()) {
    write_error_line("[tour] tour_sample.json not found (" + text.error() + "), using fallback");
    return tour_fallback_sample();
  }
  auto doc = parse_strict(*text);
  if (!doc.ok()) {
    write_error_line("[tour] tour_sample.json parse error: " + doc.error());
    return tour_fallback_sample();
  }
  // A file that parses but is not an object gives an empty sample here, not the fallback sample.
  return tour_sample_from_json(*doc);
}

void show_tour_step(const AppShell& shell, const app::ShellContext& context, int step) {
  // A closed window or a step outside 0 to 7 does nothing.
  if (!shell.alive() || step < 0 || step >= kTourStepCount) return;
  const TourStep& s = tour_steps()[static_cast<std::size_t>(step)];
  // The inbox step speaks of the sample's incoming items: it shows the inbound tab, whichever
  // tab the owner used last.
  if (s.page == "inbox") shell.set_inbox_tab(QStringLiteral("inbound"));
  shell.set_active_page(q(s.page));
  // The header follows the page shown, not the page the tour started from.
  page_header_text(shell, context, s.page);
  shell.set_tour_step(step);
  shell.set_tour_text(q(s.text));
  // The label is one-based: step 0 shows "Step 1 of 8".
  shell.set_tour_step_label(QStringLiteral("🔦  Step %1 of %2").arg(step + 1).arg(kTourStepCount));
}

void on_start_tour(const AppShell& shell, const app::ShellContext& context) {
  if (!shell.alive()) return;
  // The sample is stored before it is shown and before the tour is switched on. This way
  // tour_sample_inbox_shown can compare against it as soon as the tour runs.
  shown_sample() = load_tour_sample(tour_sample_path());
  show_sample(shell, *shown_sample());
  shell.set_tour_active(true);
  show_tour_step(shell, context, 0);
}

void show_tour_again(const AppShell& shell, const app::ShellContext& context) {
  // This needs both a running tour and a kept sample, and it reuses the step already on screen.
  if (!tour_running(shell) || !shown_sample()) return;
  show_sample(shell, *shown_sample());
  show_tour_step(shell, context, shell.get_tour_step());
}

void on_tour_next(const AppShell& shell, const app::ShellContext& context) {
  if (!shell.alive()) return;
  const int step = shell.get_tour_step();
  // On the last step this does nothing; there is no wrap-around.
  if (step + 1 < kTourStepCount) show_tour_step(shell, context, step + 1);
}

void on_tour_prev(const AppShell& shell, const app::ShellContext& context) {
  if (!shell.alive()) return;
  const int step = shell.get_tour_step();
  if (step > 0) show_tour_step(shell, context, step - 1);
}

void on_end_tour(const AppShell& shell) {
  if (!shell.alive()) return;
  // The tour is switched off before the data is restored, so the refresh sees no running tour. The
  // step is reset so the next start begins clean.
  shell.set_tour_active(false);
  shell.set_tour_step(0);
  shown_sample().reset();
  // When unlocked, a full refresh rebuilds every list from the vault.
  if (vault::is_unlocked()) {
    refresh_shell_full(shell);
    return;
  }
  shell.set_recent_memories({});
  shell.set_memory_rows({});
  shell.set_activity_rows({});
  shell.set_activity_count(0);
  shell.set_inbox_items({});
  // An empty initializer gives an all-zero counts array.
  set_counters(shell, {});
  // The tour's sample count would otherwise stay until the next refresh.
  shell.set_inbox_count_text(QString::fromStdString(inbox_count_summary(vault::count_inbox())));
}

bool tour_running(const AppShell& shell) { return shell.alive() && shell.get_tour_active(); }

bool tour_sample_inbox_shown(const AppShell& shell) {
  if (!tour_running(shell)) return false;
  // A running tour whose sample is unknown is taken to show it: nothing real is on screen to act on.
  return !shown_sample() || inbox_rows_shown(shell, shown_sample()->inbox);
}

void show_tour_sample_item(const AppShell& shell, int index) {
  if (!shell.alive() || !shown_sample()) return;
  const std::vector<InboxRow>& rows = shown_sample()->inbox;
  // The index is checked against the kept sample's inbox rows, not against the rows on screen.
  if (index < 0 || static_cast<std::size_t>(index) >= rows.size()) return;
  const InboxRow& row = rows[static_cast<std::size_t>(index)];
  // No id: accept and reject have no file to name for a sample row.
  show_inbox_detail(shell, {QString(), row.title, row.source_app, row.kind, row.published_at,
                            row.tag_text, row.summary});
}

}  // namespace kw::ui
