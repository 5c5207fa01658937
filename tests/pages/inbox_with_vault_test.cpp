// The inbox page in the whole program's window over a real vault and a real inbox folder, with
// the program's translation table and its callbacks registered as the application registers
// them: the cards, the empty state and the counts, the detail of a clicked card, and what accept,
// reject and close do; the guided tour's sample cards against the folder's items, and what a
// language change leaves on screen. Screenshots of the list, the panel and the empty state.

#include <gtest/gtest.h>

#include <QMetaObject>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/runtime_controller.h"
#include "app/shell_context.h"
#include "app_shell/memories_test_vault.h"
#include "common/files.h"
#include "common/log.h"
#include "i18n/i18n.h"
#include "pages/page_support.h"
#include "pages/vault_window.h"
#include "shell/shell_fixture.h"
#include "support/test_env.h"
#include "support/text_fit.h"
#include "ui/app_shell/controller.h"
#include "ui/app_shell/inbox_screen.h"
#include "ui/app_shell/guided_tour.h"
#include "ui/app_shell/refresh.h"
#include "ui/app_shell/shell_helpers.h"
#include "ui/app_shell/store_views.h"
#include "vault/inbox.h"
#include "vault/memory_store.h"
#include "vault/session_key.h"

namespace kw::test {
namespace {

namespace fs = std::filesystem;

std::string item_json(const std::string& id, const std::string& title, const std::string& published_at,
                      const json& content, const json& tags) {
  return json::object({{"id", id},
                       {"source_app", "Tidemark"},
                       {"title", title},
                       {"kind", "achievement"},
                       {"content", content},
                       {"tags", tags},
                       {"published_at", published_at}})
      .dump();
}

class InboxWithVault : public VaultWindowTest {
 protected:
  void SetUp() override {
    VaultWindowTest::SetUp();
    ASSERT_TRUE(vault::ensure_inbox_dir().ok());
    ui::register_shell_callbacks(shell_, context_, app::RuntimeController::create());
    open("inbox");
  }

  static void write_item(const std::string& id, const std::string& title, const std::string& published_at,
                         const json& content = "Looks good", const json& tags = json::array({"work"})) {
    ASSERT_TRUE(write_file_atomic(vault::inbox_dir() / (id + ".json"),
                                  item_json(id, title, published_at, content, tags))
                    .ok());
  }
  static bool in_folder(const std::string& id) { return fs::exists(vault::inbox_dir() / (id + ".json")); }

  std::vector<QString> card_titles() {
    w_.settle();
    std::vector<QString> out;
    for (int i = 0;; ++i) {
      QQuickItem* card = w_.find(QStringLiteral("inbound_card_%1").arg(i));
      if (!card) break;
      out.push_back(text_of(find_item(card, "inbound_card_title")));
    }
    return out;
  }
  void click_card(int index) {
    w_.settle();
    QQuickItem* card = w_.find(QStringLiteral("inbound_card_%1").arg(index));
    ASSERT_NE(card, nullptr) << index;
    w_.h.click(card);
  }
  // The compose form's card titles, in list order.
  std::vector<QString> compose_titles() {
    w_.settle();
    std::vector<QString> out;
    for (QQuickItem* t : find_items(w_.h.window()->contentItem(), "compose_card_title")) out.push_back(text_of(t));
    return out;
  }
  bool panel_shown() { return shown(w_.find("inbox_detail")); }
  static QString tr(const char* key) { return QString::fromStdString(i18n::tr(key)); }
};

// The details of the advisory faults of one code logged while it lives.
class LoggedFaults {
 public:
  explicit LoggedFaults(std::string code) : code_(std::move(code)) {
    previous_ = log::set_sink([this](const log::Record& r) {
      std::string code, detail;
      for (const auto& field : r.fields) {
        if (field.name == "code") code = field.value;
        if (field.name == "detail") detail = field.value;
      }
      if (code == code_) details_.push_back(detail);
    });
  }
  ~LoggedFaults() { log::set_sink(previous_); }
  const std::vector<std::string>& details() const { return details_; }

 private:
  std::string code_;
  std::vector<std::string> details_;
  log::Sink previous_;
};

TEST_F(InboxWithVault, CardsFromTheFolderThenAcceptRejectAndClose) {
  // Empty folder: the empty state, labels without counts, no accept-all action.
  ASSERT_NE(w_.page("inbox"), nullptr);
  EXPECT_TRUE(shown(w_.find("inbound_empty")));
  EXPECT_EQ(text_of(w_.find("inbound_empty_title")), tr("ui.inbox.empty_title"));
  EXPECT_EQ(text_of(w_.find("inbound_empty_text")), tr("ui.inbox.empty"));
  EXPECT_EQ(text_of(find_item(w_.find("inbox_tab_inbound"), "inbox_tab_label")), tr("ui.inbox.tab_inbound"));
  EXPECT_EQ(w_.find("page_header_action"), nullptr);
  w_.h.save_png("inbox_empty");

  write_item("review", "Quarterly review", "2026-03-03T10:00:00+00:00",
             json::object({{"org_id", "ORG-7"}, {"cip_codes", json::array({"11.0701"})}}),
             json::array({"work", "q1"}));
  write_item("badge", "Course badge", "2026-03-01T10:00:00+00:00");
  write_item("note", "A note <b>with markup</b>", "2026-03-02T10:00:00+00:00", "Plain <i>text</i>",
             json::array());
  ui::refresh_shell(shell_);
  EXPECT_EQ(card_titles(), (std::vector<QString>{"Course badge", "A note <b>with markup</b>",
                                                 "Quarterly review"}));
  EXPECT_EQ(text_of(find_item(w_.find("inbox_tab_inbound"), "inbox_tab_label")),
            tr("ui.inbox.tab_inbound") + " (3)");
  EXPECT_EQ(text_of(w_.find("page_header_action")), tr("ui.inbox.accept_all"));
  EXPECT_EQ(text_of(w_.find("page_header_body")).toStdString(), ui::inbox_count_summary(3));
  EXPECT_EQ(text_of(find_item(w_.find("inbound_card_0"), "inbound_card_sender")),
            tr("ui.inbox.from") + " Tidemark");
  w_.h.save_png("inbox_cards");

  // A click shows that card's item.
  click_card(2);
  ASSERT_TRUE(panel_shown());
  EXPECT_EQ(w_.h.get("inbox_selected_index").toInt(), 2);
  EXPECT_EQ(text_of(w_.find("inbox_detail_title")), "Quarterly review");
  EXPECT_EQ(text_of(w_.find("inbox_detail_meta")), "Tidemark - achievement - 2026-03-03");
  EXPECT_EQ(text_of(w_.find("inbox_detail_tags")), "work, q1");
  EXPECT_EQ(text_of(w_.find("inbox_detail_content")), "Organization: ORG-7\n\nCIP Codes: 11.0701");
  EXPECT_EQ(text_of(w_.find("inbox_reject_button")), tr("ui.inbox.reject"));
  w_.h.save_png("inbox_detail");
  // The selection outlives the page: back from the dashboard, the panel is open again.
  w_.click("nav_pill_home");
  ASSERT_EQ(w_.page("inbox"), nullptr);
  w_.click("nav_pill_inbox");
  ASSERT_TRUE(panel_shown());
  EXPECT_EQ(text_of(w_.find("inbox_detail_title")), "Quarterly review");

  // Accept stores that item under its own id, closes the panel and drops its card.
  w_.click("inbox_accept_button");
  auto accepted = vault::load_memory("review");
  ASSERT_TRUE(accepted.ok()) << accepted.error();
  EXPECT_EQ(accepted->title, "Quarterly review");
  EXPECT_EQ(accepted->source, "Tidemark");
  EXPECT_FALSE(in_folder("review"));
  EXPECT_FALSE(panel_shown());
  EXPECT_EQ(card_titles(), (std::vector<QString>{"Course badge", "A note <b>with markup</b>"}));
  EXPECT_EQ(text_of(find_item(w_.find("inbox_tab_inbound"), "inbox_tab_label")),
            tr("ui.inbox.tab_inbound") + " (2)");

  // Reject deletes the file and stores nothing.
  click_card(1);
  EXPECT_EQ(text_of(w_.find("inbox_detail_content")), "Plain <i>text</i>");
  w_.click("inbox_reject_button");
  EXPECT_FALSE(in_folder("note"));
  EXPECT_FALSE(vault::load_memory("note").ok());
  EXPECT_FALSE(panel_shown());
  EXPECT_EQ(card_titles(), std::vector<QString>{"Course badge"});

  // "×" closes and does nothing else.
  click_card(0);
  ASSERT_TRUE(panel_shown());
  w_.click("inbox_detail_close");
  EXPECT_FALSE(panel_shown());
  EXPECT_TRUE(in_folder("badge"));
  EXPECT_FALSE(vault::load_memory("badge").ok());
  EXPECT_EQ(card_titles(), std::vector<QString>{"Course badge"});

  // The last accept brings the empty state back.
  click_card(0);
  w_.click("inbox_accept_button");
  EXPECT_TRUE(vault::load_memory("badge").ok());
  EXPECT_TRUE(shown(w_.find("inbound_empty")));
}

TEST_F(InboxWithVault, ACardWhoseItemLeftTheFolderOpensNothingAndAcceptsNothing) {
  write_item("first", "First", "2026-03-01T10:00:00+00:00");
  write_item("second", "Second", "2026-03-02T10:00:00+00:00");
  ui::refresh_shell(shell_);
  ASSERT_EQ(card_titles(), (std::vector<QString>{"First", "Second"}));
  click_card(0);
  ASSERT_EQ(w_.h.get("inbox_selected_id").toString(), "first");
  w_.click("inbox_detail_close");

  // Another program takes the second item away; its card is still on screen.
  fs::remove(vault::inbox_dir() / "second.json");
  click_card(1);
  EXPECT_FALSE(panel_shown());
  EXPECT_EQ(w_.h.get("inbox_selected_index").toInt(), -1);
  EXPECT_EQ(w_.h.get("inbox_selected_id").toString(), "");

  // An older item arrives before the first card: its card still shows its own item.
  write_item("older", "Older", "2026-02-01T10:00:00+00:00");
  click_card(0);
  ASSERT_TRUE(panel_shown());
  EXPECT_EQ(text_of(w_.find("inbox_detail_title")), "First");
  w_.click("inbox_accept_button");
  EXPECT_TRUE(vault::load_memory("first").ok());
  EXPECT_FALSE(vault::load_memory("older").ok());
  EXPECT_TRUE(in_folder("older"));
}

// The sibling rewrites a shown item's file in place, to bytes of the same size, and puts its
// modification time back. Accept (from the open panel) and accept-all (from the cards) store
// nothing: the card, and the panel that was open, show what the file holds now; accepted again,
// that is what is stored.
TEST_F(InboxWithVault, AnItemRewrittenSinceItWasShownIsShownAgainNotStored) {
  struct Case {
    const char* id;
    bool all;  // accept-all from the header, else accept from the panel
  };
  for (const Case& c : {Case{"shown-1", false}, Case{"shown-2", true}}) {
    SCOPED_TRACE(c.id);
    write_item(c.id, "AAAA", "2026-03-01T10:00:00+00:00", "alpha-content", json::array({"tagA"}));
    ui::refresh_shell(shell_);
    ASSERT_EQ(card_titles(), std::vector<QString>{"AAAA"});
    if (!c.all) {
      click_card(0);
      ASSERT_EQ(text_of(w_.find("inbox_detail_content")), "alpha-content");
    }

    const fs::path file = vault::inbox_dir() / (std::string(c.id) + ".json");
    const std::string rewritten = item_json(c.id, "BBBB", "2026-03-01T10:00:00+00:00",
                                            "bravo-content", json::array({"tagB"}));
    ASSERT_EQ(fs::file_size(file), rewritten.size());
    const fs::file_time_type modified = fs::last_write_time(file);
    std::fstream(file, std::ios::in | std::ios::out | std::ios::binary) << rewritten;
    fs::last_write_time(file, modified);

    const char* accept = c.all ? "page_header_action" : "inbox_accept_button";
    w_.click(accept);
    EXPECT_FALSE(vault::load_memory(c.id).ok());
    EXPECT_TRUE(in_folder(c.id));
    EXPECT_EQ(card_titles(), std::vector<QString>{"BBBB"});
    if (!c.all) {
      ASSERT_TRUE(panel_shown());
      EXPECT_EQ(text_of(w_.find("inbox_detail_title")), "BBBB");
      EXPECT_EQ(text_of(w_.find("inbox_detail_content")), "bravo-content");
      EXPECT_EQ(text_of(w_.find("inbox_detail_tags")), "tagB");
      w_.h.save_png("inbox_detail_shown_again");
    }

    w_.click(accept);
    auto stored = vault::load_memory(c.id);
    ASSERT_TRUE(stored.ok()) << stored.error();
    EXPECT_EQ(stored->title, "BBBB");
    EXPECT_EQ(stored->content, json("bravo-content"));
    EXPECT_EQ(stored->tags, std::vector<std::string>{"tagB"});
    EXPECT_FALSE(in_folder(c.id));
    EXPECT_TRUE(shown(w_.find("inbound_empty")));
  }
}

// The sibling puts a newer version under the name of the item whose panel is open (a temporary
// file renamed over it); Reject deletes nothing: the newer file stays, the card and the panel
// show it, and the log says why. Rejected again, it goes.
TEST_F(InboxWithVault, ARejectAfterANewerVersionArrivedDeletesNothingAndShowsIt) {
  write_item("upd", "Older", "2026-03-01T10:00:00+00:00", "older-content", json::array({"old"}));
  ui::refresh_shell(shell_);
  click_card(0);
  ASSERT_EQ(text_of(w_.find("inbox_detail_content")), "older-content");

  const fs::path file = vault::inbox_dir() / "upd.json";
  const std::string newer =
      item_json("upd", "Newer", "2026-03-01T10:00:00+00:00", "newer-content", json::array({"new"}));
  std::ofstream(vault::inbox_dir().parent_path() / "upd.json.part", std::ios::binary) << newer;
  fs::rename(vault::inbox_dir().parent_path() / "upd.json.part", file);

  LoggedFaults rejected("KW_INBOX_REJECT_WARNING");
  w_.click("inbox_reject_button");
  ASSERT_TRUE(in_folder("upd"));
  EXPECT_EQ(read_file(file).value(), newer);
  EXPECT_EQ(card_titles(), std::vector<QString>{"Newer"});
  ASSERT_TRUE(panel_shown());
  EXPECT_EQ(text_of(w_.find("inbox_detail_title")), "Newer");
  EXPECT_EQ(text_of(w_.find("inbox_detail_content")), "newer-content");
  EXPECT_EQ(text_of(w_.find("inbox_detail_tags")), "new");
  EXPECT_EQ(rejected.details(),
            std::vector<std::string>{"Inbox item \"upd\" changed since it was shown; not deleted"});
  w_.h.save_png("inbox_reject_shown_again");

  w_.click("inbox_reject_button");
  EXPECT_FALSE(in_folder("upd"));
  EXPECT_FALSE(panel_shown());
  EXPECT_TRUE(shown(w_.find("inbound_empty")));
  EXPECT_EQ(rejected.details().size(), 1u);
  EXPECT_FALSE(vault::load_memory("upd").ok());
}

// Every inbox count the window shows is that of its cards: a file over the size bound is set
// aside as an invalid item (warned about once), and files that cannot be read stay where they
// are and are counted nowhere, also once the texts are set again for another language.
TEST_F(InboxWithVault, EveryInboxCountIsThatOfTheCards) {
  LoggedFaults set_aside("KW_INBOX_BAD_JSON");
  write_item("fine", "Fine", "2026-03-01T10:00:00+00:00");
  const fs::path inbox = vault::inbox_dir();
  std::ofstream(inbox / "huge.json").close();
  fs::resize_file(inbox / "huge.json", vault::kMaxInboxItemBytes + 1);
  std::ofstream(inbox / "latin1.json", std::ios::binary) << "{\"id\":\"caf\xE9\"}";
  fs::create_directory(inbox / "folder.json");
  const auto counts_say_one = [this] {
    EXPECT_EQ(text_of(find_item(w_.find("inbox_tab_inbound"), "inbox_tab_label")),
              tr("ui.inbox.tab_inbound") + " (1)");
    EXPECT_EQ(text_of(w_.find("page_header_body")).toStdString(), ui::inbox_count_summary(1));
    EXPECT_EQ(w_.h.get("dashboard_inbox_alert").toString().toStdString(), ui::inbox_alert_text(1));
    EXPECT_EQ(w_.h.get("trust_line").toString().toStdString(), ui::trust_line_text(1));
  };

  for (int refresh = 1; refresh <= 2; ++refresh) {
    SCOPED_TRACE(refresh);
    ui::refresh_shell(shell_);
    ASSERT_EQ(card_titles(), std::vector<QString>{"Fine"});
    counts_say_one();
  }
  EXPECT_FALSE(fs::exists(inbox / "huge.json"));
  EXPECT_EQ(fs::file_size(inbox / vault::quarantine_name(inbox / "huge.json")),
            vault::kMaxInboxItemBytes + 1);
  ASSERT_EQ(set_aside.details().size(), 1u);
  EXPECT_EQ(set_aside.details()[0],
            "Bad inbox JSON in " + (inbox / "huge.json").string() +
                ": File too large (8388609 bytes, at most 8388608). Quarantined at " +
                (inbox / "huge.bad-json.fault").string() + ".");
  EXPECT_TRUE(fs::exists(inbox / "latin1.json"));
  EXPECT_TRUE(fs::is_directory(inbox / "folder.json"));
  w_.h.save_png("inbox_counts_agree");

  ASSERT_TRUE(QMetaObject::invokeMethod(w_.h.root(), "change_locale", Q_ARG(QString, QStringLiteral("de"))));
  w_.settle();
  ASSERT_EQ(card_titles(), std::vector<QString>{"Fine"});
  counts_say_one();
}

// A sender's 7 MB content on one line, of two-byte characters: the panel is given only a bounded
// prefix, cut between characters, and a line that says how many characters are left out; the
// window answers the next click, and a closed panel holds no text of the item.
TEST_F(InboxWithVault, AHugeOneLineItemOpensBoundedAndAClosedPanelHoldsNoText) {
  constexpr std::size_t kChars = 7 * 1024 * 1024 / 2;
  std::string huge;
  huge.reserve(kChars * 2);
  for (std::size_t i = 0; i < kChars; ++i) huge += "\u00E9";
  write_item("huge", "One long line", "2026-03-01T10:00:00+00:00", huge);
  ui::refresh_shell(shell_);
  ASSERT_EQ(card_titles(), std::vector<QString>{"One long line"});

  click_card(0);
  ASSERT_TRUE(panel_shown());
  const QString shown = text_of(w_.find("inbox_detail_content"));
  const qsizetype prefix = static_cast<qsizetype>(ui::kInboxDetailMaxBytes / 2);
  const QString more = QStringLiteral("\n\n\u2026 %1 more characters not shown").arg(kChars - prefix);
  EXPECT_EQ(shown.size(), prefix + more.size());
  EXPECT_EQ(shown.left(prefix), QString(prefix, QChar(0xE9)));
  EXPECT_TRUE(shown.endsWith(more)) << shown.right(80).toStdString();
  w_.h.save_png("inbox_detail_huge");

  // The next click is answered: "×" closes the panel, and nothing of the item stays in it.
  w_.click("inbox_detail_close");
  EXPECT_FALSE(panel_shown());
  EXPECT_EQ(w_.h.get("inbox_selected_index").toInt(), -1);
  for (const char* label : {"inbox_detail_title", "inbox_detail_meta", "inbox_detail_content"}) {
    EXPECT_EQ(text_of(w_.find(label)), "") << label;
  }
  EXPECT_EQ(text_of(w_.find("inbox_detail_tags")).trimmed(), "");

  // Opened again, it shows the same bounded text.
  click_card(0);
  ASSERT_TRUE(panel_shown());
  EXPECT_EQ(text_of(w_.find("inbox_detail_content")), shown);
}

// An item with a title of a million characters, a long sender and 100,000 tags: the card, the
// panel, and after it is accepted Home, Memories and the detail overlay show cut texts that say
// they were cut, and the stored memory keeps them whole.
TEST_F(InboxWithVault, AnItemWithHugeTextsShowsThemCutEverywhere) {
  std::string title;
  for (int i = 0; i < 500000; ++i) title += "é😀";
  const std::string source(200000, 'S');
  json tags = json::array();
  for (int i = 0; i < 100000; ++i) tags.push_back("tag" + std::to_string(i));
  json item = json::parse(item_json("huge", title, "2026-03-01T10:00:00+00:00", "Looks good", tags));
  item["source_app"] = source;
  ASSERT_TRUE(write_file_atomic(vault::inbox_dir() / "huge.json", item.dump()).ok());
  ui::refresh_shell(shell_);

  const qsizetype row_chars = static_cast<qsizetype>(ui::kRowTextChars) + 1;
  const QString more = QStringLiteral(", \u2026");
  const auto expect_cut_title = [&](QQuickItem* label) {
    ASSERT_NE(label, nullptr);
    const QString text = text_of(label);
    EXPECT_EQ(text.toUcs4().size(), row_chars);
    EXPECT_TRUE(text.endsWith(QStringLiteral("é😀\u2026")));
  };
  ASSERT_EQ(card_titles().size(), 1u);
  QQuickItem* card = w_.find("inbound_card_0");
  expect_cut_title(find_item(card, "inbound_card_title"));
  EXPECT_TRUE(text_of(find_item(card, "inbound_card_sender")).endsWith(QStringLiteral("SSS\u2026")));
  EXPECT_TRUE(text_of(find_item(card, "inbound_card_tags")).endsWith(more));
  w_.h.save_png("inbox_huge_item");

  click_card(0);
  ASSERT_TRUE(panel_shown());
  expect_cut_title(w_.find("inbox_detail_title"));
  EXPECT_TRUE(text_of(w_.find("inbox_detail_meta")).contains(QStringLiteral("SSS\u2026 - achievement")));
  EXPECT_TRUE(text_of(w_.find("inbox_detail_tags")).startsWith("tag0, tag1, "));
  EXPECT_TRUE(text_of(w_.find("inbox_detail_tags")).endsWith(more));
  w_.h.save_png("inbox_huge_item_panel");

  w_.click("inbox_accept_button");
  auto accepted = vault::load_memory("huge");
  ASSERT_TRUE(accepted.ok()) << accepted.error();
  EXPECT_EQ(accepted->title, title);
  EXPECT_EQ(accepted->source, source);
  EXPECT_EQ(accepted->tags.size(), 100000u);

  w_.click("nav_pill_home");
  w_.settle();
  expect_cut_title(find_item(w_.find("recent_row_0"), "recent_row_title"));
  w_.h.save_png("home_huge_memory");

  w_.click("nav_pill_memories");
  w_.settle();
  QQuickItem* row = w_.find("memory_row_0");
  ASSERT_NE(row, nullptr);
  expect_cut_title(find_item(row, "row_title"));
  EXPECT_TRUE(text_of(find_item(row, "memory_row_extra_line")).endsWith(more));
  w_.h.click(find_item(row, "row_touch"));
  w_.settle();
  ASSERT_TRUE(w_.h.get("detail_open").toBool());
  EXPECT_TRUE(text_of(w_.find("detail_title")).endsWith(QStringLiteral("é😀\u2026")));
  EXPECT_EQ(find_items(w_.h.window()->contentItem(), "tag_chip").size(), 4u);
  w_.h.save_png("detail_huge_item");
}

// The guided tour over the same window: its sample cards on the inbox step against the folder's
// real items, and a language change while it runs. A stored memory and three items wait.
class TourOverTheVault : public InboxWithVault {
 protected:
  void SetUp() override {
    InboxWithVault::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(vault::save_memory(sample_memory("own-1", vault::MemoryKind::Reflection, "My own memory",
                                                 "2026-03-01T10:00:00+00:00"))
                    .ok());
    for (int i = 1; i <= 3; ++i) {
      const std::string id = "real-" + std::to_string(i);
      write_item(id, "Item " + id, "2026-03-0" + std::to_string(i) + "T10:00:00+00:00", "Content of " + id);
    }
    w_.click("nav_pill_home");
    sample_ = ui::load_tour_sample(ui::tour_sample_path());
    ASSERT_FALSE(sample_.inbox.empty());
    ASSERT_FALSE(sample_.activity.empty());
  }

  // Starts the tour with the footer's guide button and goes on to the step on `page`.
  void tour_to(const char* page) {
    w_.click("guide_button");
    ASSERT_TRUE(w_.h.wait_in_place(w_.find("tour_bar")));  // the bar's opening
    ASSERT_TRUE(w_.h.get("tour_active").toBool());
    while (w_.h.get("active_page").toString() != page) {
      const int step = w_.h.get("tour_step").toInt();
      ASSERT_TRUE(w_.h.wait_in_place(w_.find("tour_next_button")));
      w_.click("tour_next_button");
      ASSERT_EQ(w_.h.get("tour_step").toInt(), step + 1) << page;
    }
  }

  std::vector<QString> sample_inbox_titles() const {
    std::vector<QString> out;
    for (const ui::InboxRow& row : sample_.inbox) out.push_back(row.title);
    return out;
  }
  static std::vector<std::string> stored_titles() {
    std::vector<std::string> out;
    for (const vault::Memory& m : vault::list_memories()) out.push_back(m.title);
    std::sort(out.begin(), out.end());
    return out;
  }

  ui::TourSample sample_;
};

TEST_F(TourOverTheVault, SampleCardsShowTheirRowAndActOnNothingTheFolderAnswersOnceOnScreen) {
  tour_to("inbox");
  ASSERT_EQ(card_titles(), sample_inbox_titles());

  // A sample card opens the panel over its own row.
  click_card(0);
  ASSERT_TRUE(panel_shown());
  const ui::InboxRow& first = sample_.inbox.front();
  EXPECT_EQ(text_of(w_.find("inbox_detail_title")), first.title);
  EXPECT_EQ(text_of(w_.find("inbox_detail_content")), first.summary);
  EXPECT_EQ(text_of(w_.find("inbox_detail_meta")),
            first.source_app + " - " + first.kind + " - " + first.published_at);
  EXPECT_EQ(text_of(w_.find("inbox_detail_tags")), first.tag_text);
  w_.h.save_png("tour_inbox_sample_detail");

  // Over the sample nothing reaches the folder or the vault: the panel's buttons, accept-all,
  // and the callbacks raised with the ids of real items.
  w_.click("inbox_accept_button");
  w_.click("inbox_reject_button");
  QQuickItem* page = w_.page("inbox");
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(w_.raise(page, "accept_inbox_item", Q_ARG(QString, QStringLiteral("real-1"))));
  ASSERT_TRUE(w_.raise(page, "reject_inbox_item", Q_ARG(QString, QStringLiteral("real-2"))));
  ASSERT_TRUE(w_.raise(page, "accept_all_inbox"));
  EXPECT_TRUE(in_folder("real-1") && in_folder("real-2") && in_folder("real-3"));
  EXPECT_EQ(stored_titles(), std::vector<std::string>{"My own memory"});
  EXPECT_EQ(card_titles(), sample_inbox_titles());
  w_.click("inbox_detail_close");

  // The Inbox pill refreshes: the folder's items are on screen and answer as at any time,
  // while the tour goes on.
  w_.click("nav_pill_inbox");
  ASSERT_EQ(card_titles(), (std::vector<QString>{"Item real-1", "Item real-2", "Item real-3"}));
  ASSERT_TRUE(w_.h.get("tour_active").toBool());
  click_card(0);
  ASSERT_TRUE(panel_shown());
  EXPECT_EQ(text_of(w_.find("inbox_detail_title")), "Item real-1");
  EXPECT_EQ(text_of(w_.find("inbox_detail_content")), "Content of real-1");
  w_.click("inbox_accept_button");
  EXPECT_FALSE(in_folder("real-1"));
  EXPECT_EQ(stored_titles(), (std::vector<std::string>{"Item real-1", "My own memory"}));
  ASSERT_EQ(card_titles(), (std::vector<QString>{"Item real-2", "Item real-3"}));

  click_card(1);
  EXPECT_EQ(text_of(w_.find("inbox_detail_title")), "Item real-3");
  w_.click("inbox_reject_button");
  EXPECT_FALSE(in_folder("real-3"));
  EXPECT_TRUE(in_folder("real-2"));
  EXPECT_EQ(stored_titles(), (std::vector<std::string>{"Item real-1", "My own memory"}));
  EXPECT_EQ(card_titles(), std::vector<QString>{"Item real-2"});
  EXPECT_TRUE(w_.h.get("tour_active").toBool());
}

TEST_F(TourOverTheVault, ALanguageChangeShowsTheStepAndItsSampleAgainAndTheEndBringsTheVaultBack) {
  tour_to("inbox");
  const int step = w_.h.get("tour_step").toInt();
  for (const char* locale : {"de", "fr"}) {
    SCOPED_TRACE(locale);
    ASSERT_TRUE(QMetaObject::invokeMethod(w_.h.root(), "change_locale", Q_ARG(QString, QString(locale))));
    w_.settle();
    EXPECT_TRUE(w_.h.get("tour_active").toBool());
    EXPECT_EQ(w_.h.get("tour_step").toInt(), step);
    EXPECT_EQ(w_.h.get("active_page").toString(), "inbox");
    // The window's texts are in the new language, over the sample's rows and counters.
    EXPECT_EQ(text_of(w_.find("page_header_title")), tr("ui.page.inbox.title"));
    EXPECT_EQ(text_of(find_item(w_.find("inbox_tab_inbound"), "inbox_tab_label")),
              QStringLiteral("%1 (%2)").arg(tr("ui.inbox.tab_inbound")).arg(sample_.inbox.size()));
    EXPECT_EQ(card_titles(), sample_inbox_titles());
    EXPECT_EQ(w_.h.get("memory_rows").toList().size(), static_cast<qsizetype>(sample_.memories.size()));
    EXPECT_EQ(w_.h.get("activity_rows").toList().size(), static_cast<qsizetype>(sample_.activity.size()));
    EXPECT_EQ(w_.h.get("stat_total").toString(), QString::number(sample_.counts[0]));
    EXPECT_EQ(w_.h.get("stat_achievement").toString(), QString::number(sample_.counts[1]));
    w_.h.save_png(QStringLiteral("tour_inbox_after_language_%1").arg(locale));
  }
  // Ending the tour puts the vault's own rows and counters back.
  w_.click("tour_end_button");
  EXPECT_FALSE(w_.h.get("tour_active").toBool());
  EXPECT_EQ(w_.h.get("stat_total").toString(), "1");
  const QVariantList rows = w_.h.get("memory_rows").toList();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows.front().toMap().value("title").toString(), "My own memory");
  EXPECT_EQ(card_titles(), (std::vector<QString>{"Item real-1", "Item real-2", "Item real-3"}));
}

// A sample card's panel left open when the Inbox pill puts the folder's rows on screen closes:
// nothing of the sample stays beside the real rows.
TEST_F(TourOverTheVault, ASamplePanelLeftOpenClosesWhenTheFolderRowsComeOnScreen) {
  tour_to("inbox");
  click_card(0);
  ASSERT_TRUE(panel_shown());
  w_.click("nav_pill_inbox");
  ASSERT_EQ(card_titles(), (std::vector<QString>{"Item real-1", "Item real-2", "Item real-3"}));
  EXPECT_FALSE(panel_shown());
  EXPECT_EQ(w_.h.get("inbox_selected_index").toInt(), -1);
  EXPECT_EQ(text_of(w_.find("inbox_detail_title")), "");
  click_card(1);
  ASSERT_TRUE(panel_shown());
  EXPECT_EQ(text_of(w_.find("inbox_detail_title")), "Item real-2");
}

TEST_F(TourOverTheVault, AfterALanguageChangeOnTheSettingsStepTheActivityStepCountsItsRows) {
  tour_to("settings");
  w_.click("language_de");
  ASSERT_EQ(i18n::resolve_locale(), "de");
  EXPECT_EQ(w_.h.get("active_page").toString(), "settings");
  EXPECT_EQ(text_of(w_.find("page_header_title")), tr("ui.settings.title"));
  w_.click("tour_prev_button");
  ASSERT_EQ(w_.h.get("active_page").toString(), "activity");
  w_.settle();
  EXPECT_EQ(text_of(w_.find("page_header_title")),
            QStringLiteral("%1 (%2)").arg(tr("ui.activity.title")).arg(sample_.activity.size()));
  EXPECT_EQ(text_of(find_item(w_.find("activity_row_0"), "activity_cell_outcome")),
            sample_.activity.front().action);
  w_.h.save_png("tour_activity_after_language");
}

void save_memory(const std::string& id, vault::MemoryKind kind, const std::string& title,
                 const std::string& updated_at) {
  ASSERT_TRUE(vault::save_memory(sample_memory(id, kind, title, updated_at)).ok());
}

TEST_F(InboxWithVault, ComposeFromTheVaultKeepsTheFormAcrossPagesUntilSend) {
  save_memory("mem_run", vault::MemoryKind::Achievement, "Finished the marathon", "2026-03-01T10:00:00+00:00");
  save_memory("mem_calm", vault::MemoryKind::Reflection, "A calm morning", "2026-03-03T10:00:00+00:00");

  w_.click("inbox_tab_compose");
  EXPECT_EQ(compose_titles(), (std::vector<QString>{"A calm morning", "Finished the marathon"}));
  EXPECT_EQ(text_of(w_.find("compose_card_meta")), "reflection");
  EXPECT_FALSE(shown(w_.find("compose_no_items")));
  EXPECT_TRUE(shown(w_.find("compose_nothing_selected")));
  EXPECT_EQ(text_of(w_.find("compose_nothing_selected")), tr("ui.inbox.compose_nothing_selected"));

  // The story offers nothing; back to the memories.
  w_.click("compose_source_story");
  EXPECT_TRUE(compose_titles().empty());
  EXPECT_TRUE(shown(w_.find("compose_no_items")));
  EXPECT_EQ(text_of(w_.find("compose_no_items")), tr("ui.inbox.compose_no_items"));
  w_.click("compose_source_memories");
  ASSERT_EQ(compose_titles().size(), 2u);

  // Twice over: the page made afresh around a choice, then Send, which clears the choice
  // (the form must take that without any warning of the engine).
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    // Choose the second memory and fill in the form.
    w_.click("compose_card_1");
    EXPECT_EQ(w_.h.get("compose_selected_id").toString(), "mem_run");
    EXPECT_TRUE(w_.find("compose_card_1")->property("highlighted").toBool());
    EXPECT_FALSE(shown(w_.find("compose_nothing_selected")));
    w_.click("compose_to_input");
    w_.h.type_text("Ada");
    w_.click("compose_note_input");
    w_.h.type_text("For the reunion");
    w_.h.save_png("inbox_compose");

    // Away to the dashboard and back: the same tab, choice and fields.
    w_.click("nav_pill_home");
    ASSERT_EQ(w_.h.get("active_page").toString(), "home");
    EXPECT_EQ(w_.page("inbox"), nullptr);
    w_.click("nav_pill_inbox");
    ASSERT_NE(w_.page("inbox"), nullptr);
    EXPECT_TRUE(shown(w_.find("compose_form")));
    EXPECT_EQ(text_of(w_.find("compose_to_input")), "Ada");
    EXPECT_EQ(text_of(w_.find("compose_note_input")), "For the reunion");
    EXPECT_TRUE(w_.find("compose_card_1")->property("highlighted").toBool());

    // Send empties the form and shows the outbound tab, which stays empty; nothing was stored.
    const std::size_t memories = vault::list_memories().size();
    w_.click("compose_send_button");
    EXPECT_EQ(w_.h.get("inbox_tab").toString(), "outbound");
    EXPECT_EQ(w_.find("compose_form"), nullptr);
    ASSERT_TRUE(shown(w_.find("outbound_empty")));
    EXPECT_EQ(text_of(w_.find("outbound_empty_text")), tr("ui.inbox.outbound_empty"));
    EXPECT_TRUE(w_.h.get("outbound_items").toList().isEmpty());
    EXPECT_EQ(vault::list_memories().size(), memories);
    w_.h.save_png("inbox_outbound_empty");

    w_.click("inbox_tab_compose");
    EXPECT_EQ(text_of(w_.find("compose_to_input")), "");
    EXPECT_EQ(text_of(w_.find("compose_note_input")), "");
    EXPECT_TRUE(shown(w_.find("compose_nothing_selected")));
    EXPECT_FALSE(w_.find("compose_card_1")->property("highlighted").toBool());
  }
}

TEST_F(InboxWithVault, ALanguageChangeKeepsTheComposeListOfTheChosenSource) {
  save_memory("mem_run", vault::MemoryKind::Achievement, "Finished the marathon", "2026-03-01T10:00:00+00:00");
  save_memory("mem_calm", vault::MemoryKind::Reflection, "A calm morning", "2026-03-03T10:00:00+00:00");
  save_memory("mem_bird", vault::MemoryKind::Snapshot, "Saw a heron", "2026-03-02T10:00:00+00:00");
  const std::vector<QString> every = {"A calm morning", "Saw a heron", "Finished the marathon"};
  const struct {
    const char* source;
    const char* locale;
    std::vector<QString> titles;
  } cases[] = {{"memories", "de", every}, {"story", "fr", {}}, {"memories", "en", every}};
  w_.click("inbox_tab_compose");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    w_.click(QStringLiteral("compose_source_") + c.source);
    ASSERT_EQ(compose_titles(), c.titles);
    // The language is changed on the settings page; back on the inbox, the compose tab is open
    // again over the same source.
    w_.click("nav_pill_settings");
    w_.click(QStringLiteral("language_") + c.locale);
    ASSERT_EQ(i18n::resolve_locale(), c.locale);
    w_.click("nav_pill_inbox");
    ASSERT_TRUE(shown(w_.find("compose_form")));
    EXPECT_EQ(w_.h.get("compose_source").toString(), c.source);
    EXPECT_EQ(compose_titles(), c.titles);
    EXPECT_EQ(shown(w_.find("compose_no_items")), c.titles.empty());
  }
}

TEST_F(InboxWithVault, EveryTextFitsInEachLanguage) {
  // Long texts where the data allows them, to see the cuts as well.
  write_item("long", std::string(120, 'W'), "2026-03-01T10:00:00+00:00",
             json::object({{"summary", std::string(300, 's')}, {"org_id", "ORG"}}),
             json::array({std::string(200, 't')}));
  write_item("short", "Badge", "2026-03-02T10:00:00+00:00", "Short", json::array({"work"}));
  save_memory("mem_long", vault::MemoryKind::Connection, std::string(150, 'M'), "2026-03-01T10:00:00+00:00");
  save_memory("mem_short", vault::MemoryKind::Snapshot, "Snapshot", "2026-03-02T10:00:00+00:00");
  for (const char* locale : {"en", "es", "fr", "de"}) {
    SCOPED_TRACE(locale);
    ASSERT_TRUE(QMetaObject::invokeMethod(w_.h.root(), "change_locale", Q_ARG(QString, QString(locale))));
    ui::refresh_shell(shell_);
    w_.h.set("inbox_tab", "inbound");
    w_.settle();
    QQuickItem* page = w_.page("inbox");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(text_fit_faults(page), QStringList());
    // Keyed texts are worded to fit whole.
    EXPECT_EQ(elided_texts(w_.find("inbox_tab_bar")), QStringList());
    EXPECT_EQ(elided_texts(w_.find("inbox_header")), QStringList());
    w_.h.save_png(QStringLiteral("inbox_cards_%1").arg(locale));

    click_card(0);
    ASSERT_TRUE(panel_shown());
    w_.settle();
    EXPECT_EQ(text_fit_faults(w_.find("inbox_detail_panel")), QStringList());
    EXPECT_EQ(elided_texts(w_.find("inbox_reject_button")), QStringList());
    w_.h.save_png(QStringLiteral("inbox_detail_%1").arg(locale));
    w_.click("inbox_detail_close");

    // The outbound tab, empty and with cards given to it, and the compose form.
    w_.click("inbox_tab_outbound");
    EXPECT_EQ(text_fit_faults(w_.page("inbox")), QStringList());
    EXPECT_EQ(elided_texts(w_.find("outbound_empty")), QStringList());
    w_.h.save_png(QStringLiteral("inbox_outbound_empty_%1").arg(locale));
    w_.h.set("outbound_items",
             QVariantList{QVariantMap{{"id", "o1"}, {"note", ""}, {"recipient", "ada@example.org"},
                                      {"sent_at", "2026-03-04"}, {"source", "story"}, {"status", "viewed"},
                                      {"title", "For Ada"}}});
    w_.settle();
    EXPECT_EQ(text_fit_faults(w_.page("inbox")), QStringList());
    EXPECT_EQ(elided_texts(w_.find("inbox_tab_bar")), QStringList());
    w_.h.save_png(QStringLiteral("inbox_outbound_%1").arg(locale));
    w_.click("inbox_tab_compose");
    w_.settle();
    EXPECT_EQ(text_fit_faults(w_.page("inbox")), QStringList());
    const auto keyed_compose_texts_whole = [this] {
      for (const char* part : {"compose_source_row", "compose_items_heading", "compose_no_items",
                               "compose_nothing_selected", "compose_recipient_row", "compose_note_row",
                               "compose_send_button"}) {
        EXPECT_EQ(elided_texts(w_.find(part)), QStringList()) << part;
      }
    };
    keyed_compose_texts_whole();
    w_.click("compose_source_story");
    w_.settle();
    EXPECT_EQ(text_fit_faults(w_.page("inbox")), QStringList());
    keyed_compose_texts_whole();
    w_.h.save_png(QStringLiteral("inbox_compose_%1").arg(locale));
    w_.click("compose_source_memories");
    w_.h.set("inbox_tab", "inbound");

    // The empty state, with the folder emptied for a moment.
    fs::rename(vault::inbox_dir(), vault::inbox_dir().string() + ".away");
    ASSERT_TRUE(vault::ensure_inbox_dir().ok());
    ui::refresh_shell(shell_);
    w_.settle();
    EXPECT_EQ(text_fit_faults(w_.page("inbox")), QStringList());
    w_.h.save_png(QStringLiteral("inbox_empty_%1").arg(locale));
    fs::remove_all(vault::inbox_dir());
    fs::rename(vault::inbox_dir().string() + ".away", vault::inbox_dir());
  }
}

}  // namespace
}  // namespace kw::test
