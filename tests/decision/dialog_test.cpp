// The fault dialog through the real Qt message box, offscreen: the question and the error box with
// their buttons, answered by clicking, and a picture of each for review.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>

#include "decision/fault.h"
#include "i18n/i18n.h"
#include "platform/dialog.h"
#include "support/test_env.h"

namespace kw::decision {
namespace {

// Filled in by the timer callback while the box is open, then read by the test after report_fault
// has returned.
struct Seen {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString title;
  QString text;
  Qt::TextFormat format = Qt::AutoText;
  QStringList buttons;
};

// Once the box is up: note what it shows, save a picture, then click the button with `answer`.
void answer_when_shown(QMessageBox::StandardButton answer, const char* picture, Seen* seen) {
  // The modal box runs its own event loop, so this 50 ms single shot fires while report_fault is
  // still blocked inside the box. The lambda captures answer, the picture name and the Seen
  // pointer by value; the caller's Seen lives until report_fault returns.
  QTimer::singleShot(50, [=] {
    // A null result means no modal box was up when the timer fired; that case is reported as a
    // failure and nothing is clicked.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) {
      ADD_FAILURE() << "no message box is shown";
      return;
    }
    seen->icon = box->icon();
    seen->title = box->windowTitle();
    seen->text = box->text();
    seen->format = box->textFormat();
    for (QAbstractButton* b : box->buttons()) seen->buttons << b->text();
    // The picture is written to KW_SCREENSHOT_DIR as the given name plus ".png".
    box->grab().save(QString::fromStdString(std::string(KW_SCREENSHOT_DIR) + "/" + picture + ".png"));
    // Clicking the chosen standard button closes the box, and that lets report_fault return with
    // the answer.
    box->button(answer)->click();
  });
}

// The source data folder is linked into the work folder so that the real translation table is
// found. KW_LANG is set and the table is reset before each test, so the language is read fresh;
// TearDown resets the table again so that no later test inherits it.
class QtFaultDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::set_dialog_presenter(nullptr);  // the Qt message box
    std::filesystem::create_directory_symlink(test::source_dir() / "data", test::work_dir() / "data");
    ::setenv("KW_LANG", "en", 1);
    i18n::reset_i18n_table_for_test();
  }
  void TearDown() override { i18n::reset_i18n_table_for_test(); }
};

// A restart fault gives a warning box with two buttons in plain-text format. As a result
// "<b>index</b>" appears literally rather than as markup. The text begins with the summary and the
// code and ends with the restart question, and Yes maps to kRestartAccepted.
TEST_F(QtFaultDialog, RestartQuestionIsAWarningWithYesAndNo) {
  Seen seen;
  answer_when_shown(QMessageBox::Yes, "fault_dialog_restart", &seen);
  int r = report_fault(make_fault("KW_PANIC_RECOVERY",
                                  "A panic contaminated the current process: <b>index</b>\n\n"
                                  "Keepwell recommends restart to restore a clean in-memory state."));
  EXPECT_EQ(r, kRestartAccepted);
  EXPECT_EQ(seen.icon, QMessageBox::Warning);
  EXPECT_EQ(seen.format, Qt::PlainText);
  EXPECT_EQ(seen.buttons.size(), 2);
  EXPECT_EQ(seen.title, "Keepwell");
  EXPECT_TRUE(seen.text.startsWith("Keepwell recovered from an internal error.\n\nCode: KW_PANIC_RECOVERY\n"))
      << seen.text.toStdString();
  EXPECT_TRUE(seen.text.contains("<b>index</b>"));
  EXPECT_TRUE(seen.text.endsWith("Restart Keepwell now?"));
}

// An unknown code takes the generic summary, and answering No gives kDialogDeclined.
TEST_F(QtFaultDialog, RefusingTheRestartGivesOne) {
  Seen seen;
  answer_when_shown(QMessageBox::No, "fault_dialog_restart_no", &seen);
  EXPECT_EQ(report_fault(make_fault("KW_NOT_IN_THE_TABLE", "detail")), kDialogDeclined);
  EXPECT_TRUE(seen.text.startsWith("Keepwell met an unexpected problem.")) << seen.text.toStdString();
}

// KW_LANG is switched before the fault is made, so the summary and prompt come out in German. An
// exit fault shows a critical box with a single button, and even its Ok gives kDialogDeclined.
TEST_F(QtFaultDialog, ExitBoxIsAnErrorWithOkOnly) {
  ::setenv("KW_LANG", "de", 1);
  Seen seen;
  answer_when_shown(QMessageBox::Ok, "fault_dialog_exit_de", &seen);
  int r = report_fault(make_fault("KW_DATA_DIR_CREATE_FAILED",
                                  "Data directory creation failed at /home/owner/.keepwell: "
                                  "Permission denied (os error 13)"));
  EXPECT_EQ(r, kDialogDeclined);
  EXPECT_EQ(seen.icon, QMessageBox::Critical);
  EXPECT_EQ(seen.buttons.size(), 1);
  EXPECT_TRUE(seen.text.startsWith("Keepwell konnte seinen Datenordner nicht anlegen.")) << seen.text.toStdString();
  EXPECT_TRUE(seen.text.endsWith("Keepwell wird jetzt beendet."));
}

}  // namespace
}  // namespace kw::decision
