// The guided tour over the shipped sample in the program's window: every step lands on its
// page with the sample's rows, and every text of the page and of the tour card fits.

#include <gtest/gtest.h>

#include "pages/page_support.h"
#include "pages/vault_window.h"
#include "support/text_fit.h"
#include "ui/app_shell/guided_tour.h"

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

}  // namespace
}  // namespace kw::test
