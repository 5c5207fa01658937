// The guided tour over the shipped sample in the program's window: every step lands on its
// page with the sample's rows, and every text of the page and of the tour card fits; the inbox
// step shows the sample's inbound cards whatever tab was used before.

#include <gtest/gtest.h>

#include <QTest>
#include <string>
#include <vector>

#include "app/runtime_controller.h"
#include "common/files.h"
#include "pages/page_support.h"
#include "pages/vault_window.h"
#include "support/text_fit.h"
#include "ui/app_shell/controller.h"
#include "ui/app_shell/guided_tour.h"
#include "vault/inbox.h"

namespace kw::test {
namespace {

class TourWindowTest : public VaultWindowTest {};

// Whether a visible text item under `root` shows exactly `text`.
bool shows_text(QQuickItem* root, const QString& text) {
  if (!root || !root->isVisible()) return false;
  if (root->inherits("QQuickText") && text_of(root) == text) return true;
  for (QQuickItem* child : root->childItems()) {
    if (shows_text(child, text)) return true;
  }
  return false;
}

TEST_F(TourWindowTest, EveryStepShowsItsPageWithTheSampleAndEveryTextFits) {
  open("home");
  ui::on_start_tour(shell_, context_);
  ASSERT_TRUE(w_.h.wait_in_place(w_.find("tour_bar")));  // the bar's opening
  const ui::TourSample sample = ui::load_tour_sample(ui::tour_sample_path());
  ASSERT_FALSE(sample.memories.empty());
  auto* content = w_.h.window()->contentItem();

  for (int step = 0; step < ui::kTourStepCount; ++step) {
    SCOPED_TRACE(step);
    if (step > 0) ui::on_tour_next(shell_, context_);
    w_.settle();
    EXPECT_EQ(w_.h.get("active_page").toString(),
              QString::fromUtf8(ui::tour_steps()[static_cast<std::size_t>(step)].page.data()));
    // The open bar lies over the footer and the page's lower edge: each part is checked on
    // its own.
    for (const char* part : {"header_bar", "content_area", "tour_bar"}) {
      const QStringList faults = text_fit_faults(w_.h.find(QString::fromUtf8(part)));
      EXPECT_TRUE(faults.isEmpty()) << part << ":\n" << faults.join('\n').toStdString();
    }
    if (step == 0 || step == 1 || step == 3) {
      // The sample's first row is on the dashboard, the memory list and the inbox.
      const QString first = step == 3 ? sample.inbox.front().title : sample.memories.front().title;
      EXPECT_TRUE(shows_text(content, first)) << first.toStdString();
    }
    if (step == 0 || step == 3 || step == 6) {
      w_.h.save_png(QStringLiteral("tour_step_%1").arg(step + 1));
    }
  }
}

// The titles of the inbound cards that exist, in order.
std::vector<QString> inbound_titles(ShellWindow& w) {
  w.settle();
  std::vector<QString> out;
  for (int i = 0;; ++i) {
    QQuickItem* card = w.find(QStringLiteral("inbound_card_%1").arg(i));
    if (!card) break;
    if (shown(card)) out.push_back(text_of(find_item(card, "inbound_card_title")));
  }
  return out;
}

// After a Send has left the inbox on its outbound tab, the tour's inbox step shows the inbound
// tab with the sample's cards; ending the tour there shows the folder's own item on that tab.
TEST_F(TourWindowTest, TheInboxStepShowsTheSampleCardsAfterASendAndTheEndShowsTheFolder) {
  ASSERT_TRUE(vault::ensure_inbox_dir().ok());
  const json item = {{"id", "real-1"},           {"source_app", "Tidemark"},
                     {"title", "Quarterly review"}, {"kind", "evidence"},
                     {"content", "Looks good"},   {"tags", json::array()},
                     {"published_at", "2026-03-03T10:00:00+00:00"}};
  ASSERT_TRUE(write_file_atomic(vault::inbox_dir() / "real-1.json", item.dump()).ok());
  ui::register_shell_callbacks(shell_, context_, app::RuntimeController::create());
  open("inbox");
  w_.click("inbox_tab_compose");
  w_.click("compose_send_button");
  ASSERT_EQ(w_.h.get("inbox_tab").toString(), "outbound");
  ASSERT_TRUE(shown(w_.find("outbound_empty")));

  const ui::TourSample sample = ui::load_tour_sample(ui::tour_sample_path());
  ASSERT_FALSE(sample.inbox.empty());
  std::vector<QString> sample_titles;
  for (const ui::InboxRow& row : sample.inbox) sample_titles.push_back(row.title);

  w_.click("guide_button");
  ASSERT_TRUE(w_.h.wait_in_place(w_.find("tour_bar")));  // the bar's opening
  while (w_.h.get("active_page").toString() != "inbox") {
    const int step = w_.h.get("tour_step").toInt();
    ASSERT_TRUE(w_.h.wait_in_place(w_.find("tour_next_button")));
    w_.click("tour_next_button");
    ASSERT_EQ(w_.h.get("tour_step").toInt(), step + 1);
  }
  EXPECT_EQ(w_.h.get("inbox_tab").toString(), "inbound");
  EXPECT_TRUE(w_.find("inbox_tab_inbound")->property("active").toBool());
  EXPECT_FALSE(w_.find("inbox_tab_outbound")->property("active").toBool());
  EXPECT_EQ(w_.find("outbound_empty"), nullptr);
  EXPECT_EQ(inbound_titles(w_), sample_titles);
  EXPECT_TRUE(shows_text(w_.h.window()->contentItem(), sample_titles.front()));
  w_.h.save_png("tour_inbox_step_after_send");

  // Ended on this step, the tour leaves the inbox on its inbound tab with the folder's item.
  ASSERT_TRUE(w_.h.wait_in_place(w_.find("tour_end_button")));
  w_.click("tour_end_button");
  EXPECT_FALSE(w_.h.get("tour_active").toBool());
  QTRY_VERIFY_WITH_TIMEOUT(!w_.find("tour_bar")->isVisible(), 20000);  // the bar's closing
  EXPECT_EQ(w_.h.get("active_page").toString(), "inbox");
  EXPECT_EQ(w_.h.get("inbox_tab").toString(), "inbound");
  EXPECT_EQ(inbound_titles(w_), std::vector<QString>{"Quarterly review"});
  EXPECT_EQ(text_of(find_item(w_.find("inbox_tab_inbound"), "inbox_tab_label")),
            QStringLiteral("%1 (1)").arg(w_.h.get("inbox_tab_inbound").toString()));
  w_.h.save_png("tour_inbox_step_ended");
}

}  // namespace
}  // namespace kw::test
