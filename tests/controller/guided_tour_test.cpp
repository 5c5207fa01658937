// The guided tour through the window's own callbacks: the sample file read leniently, the
// built-in sample when the file is missing or broken, the eight steps with their pages and
// headers, the end that brings the vault's data back, and the inbox left alone while the tour
// shows its sample rows.
#include "ui/app_shell/guided_tour.h"

#include <gtest/gtest.h>

#include "controller/controller_support.h"
#include "vault/identity.h"
#include "vault/memory_store.h"

namespace kw::ui {
namespace {

// The passphrase creates the vault and is then typed through the submit_passphrase callback in the
// unlocked-ending test. Both uses must match for the unlock to succeed.
constexpr char kPassphrase[] = "correct horse battery";

// The counter names are in the order counters() reads them, and the tests line this order up with
// TourSample::counts. Index 0 is the total, stat_evidence sits at index 2 and stat_reflection at
// index 3, as the expected lists below show.
const char* const kStatNames[] = {"stat_total",      "stat_achievement", "stat_evidence",
                                  "stat_reflection", "stat_aspiration",  "stat_snapshot",
                                  "stat_connection"};

TEST(TourSample, CountsKeepTheLow32BitsOfIntegersOnly) {
  const json stats = json::parse(R"({"a": 5, "b": -2, "c": 2.5, "d": "3", "e": 4294967297,
      "f": 9223372036854775807, "g": 18446744073709551615, "h": null, "i": -4294967296,
      "j": 2147483648})");
  // Only integers count, cut to their low 32 bits. 4294967297 is 2^32 + 1 and keeps 1. 2^63 - 1
  // keeps all ones and reads as -1. -2^32 keeps 0, and 2^31 wraps to INT32_MIN. The float 2.5, the
  // text "3", null and a missing key all give 0, and so does 18446744073709551615.
  const std::pair<const char*, std::int32_t> cases[] = {
      {"a", 5}, {"b", -2}, {"c", 0}, {"d", 0},  {"e", 1},           {"f", -1},
      {"g", 0}, {"h", 0},  {"i", 0}, {"j", INT32_MIN}, {"missing", 0},
  };
  for (const auto& [key, expected] : cases) EXPECT_EQ(json_count(stats, key), expected) << key;
  // A stats value that is not an object gives 0 for every key.
  EXPECT_EQ(json_count(json::array({1}), "a"), 0);
}

TEST(TourSample, SkipsUnusableRowsAndFillsDefaults) {
  // m2 (no title), the bare 7 and the numeric item_id are dropped, so a kept memory row has a text
  // item_id and a text title. The non-text icon 4 falls back to the box icon. The activity entry
  // without an action is dropped, the inbox that is not a list gives no rows, and stats keys not
  // named stay 0.
  const TourSample s = tour_sample_from_json(json::parse(R"({
    "memories": [{"item_id": "m1", "title": "One"}, {"item_id": "m2"}, 7,
                 {"item_id": "m3", "title": "Three", "icon": 4, "meta": "Evidence", "tag_text": "a, b"},
                 {"item_id": 3, "title": "Bad id"}],
    "activity": [{"detail": "no action"}, {"action": "Vault Locked", "time": "2026-01-02"}],
    "inbox": "not a list",
    "stats": {"total": 2, "evidence": 1}
  })"));
  ASSERT_EQ(s.memories.size(), 2u);
  EXPECT_EQ(s.memories[0], (MemoryRow{"📦", "m1", "", "", "", "One"}));
  EXPECT_EQ(s.memories[1], (MemoryRow{"📦", "m3", "Evidence", "", "a, b", "Three"}));
  ASSERT_EQ(s.activity.size(), 1u);
  // Missing activity fields become empty text, except the icon, which defaults to a bullet.
  EXPECT_EQ(s.activity[0], (ActivityRow{"Vault Locked", "", "", "•", "", "2026-01-02"}));
  EXPECT_TRUE(s.inbox.empty());
  EXPECT_EQ(s.counts, (std::array<std::int32_t, 7>{2, 0, 1, 0, 0, 0, 0}));

  // A top-level array yields the default-built sample: no rows and all counts zero.
  EXPECT_EQ(tour_sample_from_json(json::array({1, 2})), TourSample{});
}

TEST(TourSample, TheShippedSampleShowsEveryList) {
  const TourSample s = load_tour_sample(test::source_dir() / "data" / "tour_sample.json");
  EXPECT_FALSE(s.memories.empty());
  EXPECT_FALSE(s.activity.empty());
  EXPECT_FALSE(s.inbox.empty());
  // The shipped file must agree with itself. Its total equals the number of memory rows and also
  // the sum of the six per-kind counts at indexes 1 to 6.
  EXPECT_EQ(s.counts[0], static_cast<std::int32_t>(s.memories.size()));
  std::int32_t per_kind = 0;
  for (std::size_t i = 1; i < s.counts.size(); ++i) per_kind += s.counts[i];
  EXPECT_EQ(per_kind, s.counts[0]);
}

class TourTest : public test::ControllerFixture {
 protected:
  // Each test starts with callbacks registered and the memories page active. A change to home
  // therefore shows the tour moved the page.
  void SetUp() override {
    ControllerFixture::SetUp();
    register_callbacks();
    harness_->set("active_page", "memories");
    apply_shell_texts(shell_, context_);
  }

  // The tour reads its sample from the working folder's data directory. Each test removes, writes
  // or copies this file before raising start_tour.
  static fs::path sample_file() { return test::work_dir() / "data" / "tour_sample.json"; }

  void write_sample(const std::string& text) {
    ASSERT_TRUE(write_file_atomic(sample_file(), text).ok());
  }

  // Stderr is captured around start_tour only, so the returned text is what loading the sample
  // printed: empty on success, one complaint otherwise.
  std::string start_and_capture_stderr() {
    testing::internal::CaptureStderr();
    raise("start_tour");
    return testing::internal::GetCapturedStderr();
  }

  QStringList counters() const {
    QStringList out;
    for (const char* name : kStatNames) out << text(name);
    return out;
  }

  QStringList titles(const char* list_name) const {
    QStringList out;
    for (const QVariant& row : list(list_name)) out << row.toMap().value("title").toString();
    return out;
  }

  // Writes a well-formed inbox file named after the id, with the title "Item <id>". This lets
  // tests see whether the tour touched the real inbox.
  void write_inbox_item(const std::string& id) {
    ASSERT_TRUE(write_file_atomic(inbox() / (id + ".json"),
                                  R"({"id": ")" + id + R"(", "source_app": "tidemark",
        "title": "Item )" + id + R"(", "kind": "evidence", "content": "text", "tags": [],
        "published_at": "2026-02-01T08:00:00+00:00"})")
                    .ok());
  }
};

TEST_F(TourTest, WithoutTheFileTheBuiltInSampleShowsAndSaysWhy) {
  fs::remove(sample_file());
  const std::string err = start_and_capture_stderr();
  EXPECT_TRUE(err.starts_with("[tour] tour_sample.json not found (")) << err;
  EXPECT_TRUE(err.ends_with("), using fallback\n")) << err;

  EXPECT_TRUE(harness_->get("tour_active").toBool());
  EXPECT_EQ(harness_->get("tour_step").toInt(), 0);
  EXPECT_EQ(text("active_page"), "home");
  EXPECT_EQ(text("tour_step_label"), "🔦  Step 1 of 8");
  EXPECT_EQ(text("tour_text"), QString::fromUtf8(tour_steps()[0].text.data()));
  // The built-in sample has one memory, counted as total 1 and achievement 1. recent_memories
  // repeats memory_rows, the single activity row carries the tour's flashlight icon, and no inbox
  // row exists, so the count text reads 0.
  EXPECT_EQ(counters(), (QStringList{"1", "1", "0", "0", "0", "0", "0"}));
  EXPECT_EQ(titles("memory_rows"), QStringList{"Sample memory — a moment that mattered"});
  EXPECT_EQ(list("recent_memories"), list("memory_rows"));
  ASSERT_EQ(list("activity_rows").size(), 1);
  EXPECT_EQ(list("activity_rows")[0].toMap().value("icon"), "🔦");
  EXPECT_TRUE(list("inbox_items").isEmpty());
  EXPECT_EQ(text("inbox_count_text"), "0 item(s) waiting for review");
}

TEST_F(TourTest, ABrokenOrOddFileGivesTheFallbackOrTheUsablePart) {
  write_sample("{\"memories\": [");
  std::string err = start_and_capture_stderr();
  EXPECT_TRUE(err.starts_with("[tour] tour_sample.json parse error: ")) << err;
  // A parse error also falls back to the built-in sample, whose total is 1.
  EXPECT_EQ(counters()[0], "1");

  // A valid JSON array is not an error, so nothing is printed. It has no usable part, so every
  // counter is 0 and no memory row shows, yet the tour still starts at step 0.
  write_sample("[1, 2, 3]");
  err = start_and_capture_stderr();
  EXPECT_EQ(err, "");
  EXPECT_EQ(counters(), (QStringList{"0", "0", "0", "0", "0", "0", "0"}));
  EXPECT_TRUE(list("memory_rows").isEmpty());
  EXPECT_EQ(harness_->get("tour_step").toInt(), 0);
}

TEST_F(TourTest, StepsWalkTheirPagesWithTheirHeadersAndStayWithinEight) {
  ASSERT_TRUE(fs::copy_file(test::source_dir() / "data" / "tour_sample.json", sample_file(),
                            fs::copy_options::overwrite_existing));
  // The inbox was last left on another tab.
  harness_->set("inbox_tab", "outbound");
  EXPECT_EQ(start_and_capture_stderr(), "");
  ASSERT_TRUE(harness_->wait_in_place(harness_->find("tour_bar")));  // the bar's opening
  // The inbox count text must agree with however many sample inbox rows the tour put in the
  // window.
  EXPECT_EQ(text("inbox_count_text"),
            QStringLiteral("%1 item(s) waiting for review").arg(list("inbox_items").size()));

  // Going back from the first step keeps step 0.
  raise("tour_prev");
  EXPECT_EQ(harness_->get("tour_step").toInt(), 0);

  // pages[i] and titles[i] belong to step i. The last step returns to home, and the expected
  // titles are the i18n keys with their en: prefix.
  const char* const pages[] = {"home",     "memories", "record",   "inbox",
                               "sharing",  "activity", "settings", "home"};
  const char* const titles[] = {"en:ui.page.home.title",   "en:ui.page.memories.title",
                                "en:ui.page.record.title", "en:ui.page.inbox.title",
                                "en:ui.page.sharing.title", "en:ui.page.activity.title",
                                "en:ui.settings.title",    "en:ui.page.home.title"};
  for (int step = 0; step < kTourStepCount; ++step) {
    SCOPED_TRACE(step);
    if (step > 0) {
      // After step 0, each step is reached by clicking the real next button once it stands still,
      // instead of raising tour_next.
      QQuickItem* next = harness_->find("tour_next_button");
      ASSERT_TRUE(harness_->wait_in_place(next));
      harness_->click(next);
    }
    EXPECT_EQ(harness_->get("tour_step").toInt(), step);
    EXPECT_EQ(text("active_page"), pages[step]);
    EXPECT_EQ(text("current_page_title"), titles[step]);
    EXPECT_EQ(text("tour_step_label"), QStringLiteral("🔦  Step %1 of 8").arg(step + 1));
    // Up to the inbox step the tab is left as it was; from there on it is the inbound one.
    EXPECT_EQ(text("inbox_tab"), step < 3 ? "outbound" : "inbound");
  }
  // Past the last step, tour_next keeps index 7 (kTourStepCount - 1), and tour_prev from there
  // goes back to step 6, the settings page.
  raise("tour_next");
  EXPECT_EQ(harness_->get("tour_step").toInt(), 7);
  raise("tour_prev");
  EXPECT_EQ(harness_->get("tour_step").toInt(), 6);
  EXPECT_EQ(text("active_page"), "settings");

  // Starting again reloads the sample and returns to the first step.
  raise("start_tour");
  EXPECT_EQ(harness_->get("tour_step").toInt(), 0);
  EXPECT_EQ(text("active_page"), "home");
}

TEST_F(TourTest, EndingWhileLockedEmptiesTheListsAndRecountsTheInbox) {
  write_inbox_item("real-1");
  fs::remove(sample_file());
  // The tour starts on the built-in sample and moves to step 1, whose page is memories, before it
  // ends.
  start_and_capture_stderr();
  raise("tour_next");
  raise("end_tour");

  EXPECT_FALSE(harness_->get("tour_active").toBool());
  EXPECT_EQ(harness_->get("tour_step").toInt(), 0);
  EXPECT_EQ(text("active_page"), "memories");  // ending early leaves the page shown
  // With the vault locked, the end empties every counter and list. The inbox count text is still
  // recounted and reports the one real file, even though inbox_items stays empty.
  EXPECT_EQ(counters(), (QStringList{"0", "0", "0", "0", "0", "0", "0"}));
  for (const char* name : {"memory_rows", "recent_memories", "activity_rows", "inbox_items"}) {
    EXPECT_TRUE(list(name).isEmpty()) << name;
  }
  EXPECT_EQ(text("inbox_count_text"), QString::fromStdString(inbox_count_summary(1)));
}

TEST_F(TourTest, EndingWhileUnlockedBringsTheVaultBackAndTheInboxIsLeftAloneMeanwhile) {
  // The vault holds one reflection memory. Locking and then unlocking through submit_passphrase
  // lets the registered callbacks see the open vault, and navigating home fills inbox_items with
  // the two real files.
  ASSERT_TRUE(vault::create_vault(kPassphrase).ok());
  vault::Memory m;
  m.id = "own-1";
  m.kind = vault::MemoryKind::Reflection;
  m.title = "My own memory";
  m.content = json("text");
  m.created_at = m.updated_at = "2026-03-01T10:00:00+00:00";
  m.source = "manual";
  ASSERT_TRUE(vault::save_memory(m).ok());
  vault::lock_vault();
  raise("submit_passphrase", Q_ARG(QString, QString::fromUtf8(kPassphrase)));
  ASSERT_TRUE(vault::is_unlocked());
  write_inbox_item("real-1");
  write_inbox_item("real-2");
  raise("navigate", Q_ARG(QString, QStringLiteral("home")));
  ASSERT_EQ(list("inbox_items").size(), 2);

  fs::remove(sample_file());
  start_and_capture_stderr();
  // While the tour shows sample rows, selecting, accepting and rejecting inbox items change
  // nothing. No selection or detail title appears, both files stay on disk, and the vault still
  // lists only own-1.
  raise("select_inbox_item", Q_ARG(int, 0));
  EXPECT_EQ(text("inbox_selected_id"), "");
  EXPECT_EQ(text("inbox_detail_title"), "");
  raise("accept_all_inbox");
  raise("accept_inbox_item", Q_ARG(QString, QStringLiteral("real-1")));
  raise("reject_inbox_item", Q_ARG(QString, QStringLiteral("real-2")));
  EXPECT_TRUE(fs::exists(inbox() / "real-1.json"));
  EXPECT_TRUE(fs::exists(inbox() / "real-2.json"));
  auto listed = vault::list_memories();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].id, "own-1");
  EXPECT_TRUE(harness_->get("tour_active").toBool());

  raise("end_tour");
  // Ending restores the vault's own data: a total of 1 and reflection (index 3) 1, the own
  // memory's title, and both real inbox items.
  EXPECT_EQ(counters(), (QStringList{"1", "0", "0", "1", "0", "0", "0"}));
  EXPECT_EQ(titles("memory_rows"), QStringList{"My own memory"});
  EXPECT_EQ(titles("inbox_items"), (QStringList{"Item real-1", "Item real-2"}));

  // With the tour over, the inbox answers again.
  raise("reject_inbox_item", Q_ARG(QString, QStringLiteral("real-2")));
  // After the tour, rejecting deletes the inbox file.
  EXPECT_FALSE(fs::exists(inbox() / "real-2.json"));
}

}  // namespace
}  // namespace kw::ui
