/*
 * Shows blocking Qt message boxes through a replaceable presenter kept in a process-wide slot. The
 * slot starts with the Qt presenter, and set_dialog_presenter swaps it for another one.
 */
#include "platform/dialog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>

namespace kw::platform {
namespace {

// Qt's message box: application-modal, on top, plain text. Without a running QApplication
// (no display), no box can be shown.
class QtDialogPresenter final : public DialogPresenter {
 public:
  DialogAnswer ask_yes_no_warning(const std::string& title, const std::string& text) override {
    // qobject_cast yields null both when no application object exists and when it is only a
    // QCoreApplication or a QGuiApplication, because widgets need a QApplication.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return DialogAnswer::Failed;
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(title),
                    QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No);
    prepare(box);
    int r = box.exec();
    // Any result other than Yes, including closing the box, counts as No.
    return r == QMessageBox::Yes ? DialogAnswer::Yes : DialogAnswer::No;
  }

  DialogAnswer show_error(const std::string& title, const std::string& text) override {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return DialogAnswer::Failed;
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(title),
                    QString::fromStdString(text), QMessageBox::Ok);
    prepare(box);
    box.exec();
    return DialogAnswer::Ok;
  }

 private:
  static void prepare(QMessageBox& box) {
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  }
};

std::unique_ptr<DialogPresenter>& slot() {
  // Created on first use; a reference from dialog_presenter refers to the presenter installed at
  // that moment.
  static std::unique_ptr<DialogPresenter> p = std::make_unique<QtDialogPresenter>();
  return p;
}

}  // namespace

DialogPresenter& dialog_presenter() { return *slot(); }

std::unique_ptr<DialogPresenter> set_dialog_presenter(std::unique_ptr<DialogPresenter> p) {
  auto old = std::move(slot());
  // A null argument installs a fresh Qt presenter, so the slot is never empty.
  slot() = p ? std::move(p) : std::make_unique<QtDialogPresenter>();
  return old;
}

}  // namespace kw::platform
