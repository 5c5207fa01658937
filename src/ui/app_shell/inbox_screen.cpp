#include "ui/app_shell/inbox_screen.h"

#include <string>
#include <utility>

#include "decision/fault.h"
#include "ui/app_shell/refresh.h"
#include "vault/activity_log.h"
#include "vault/inbox.h"

namespace kw::ui {
namespace {

void report(std::string_view code, std::string detail) {
  decision::report_fault(decision::make_fault(code, std::move(detail)));
}

void clear_selection_and_refresh(const AppShell& shell) {
  shell.set_inbox_selected_index(-1);
  shell.set_inbox_selected_id(QString());
  refresh_shell(shell);
}

}  // namespace

void on_accept_inbox_item(const AppShell& shell, const QString& id) {
  if (!shell.alive()) return;
  auto stored = vault::import_inbox_item(id.toStdString());
  if (!stored.ok()) {
    report("KW_INBOX_ACCEPT_WARNING", stored.error());
    return;
  }
  clear_selection_and_refresh(shell);
}

void on_accept_all_inbox(const AppShell& shell) {
  if (!shell.alive()) return;
  auto items = vault::scan_inbox();
  if (!items.ok()) {
    report("KW_INBOX_ACCEPT_ALL_WARNING", items.error());
    return;
  }
  for (const auto& item : *items) {
    auto stored = vault::import_inbox_item(item.id);
    if (!stored.ok()) {
      report("KW_INBOX_ACCEPT_WARNING",
             "Failed to accept inbox item " + item.id + ": " + stored.error());
    }
  }
  clear_selection_and_refresh(shell);
}

void on_reject_inbox_item(const AppShell& shell, const QString& id) {
  if (!shell.alive()) return;
  const std::string name = id.toStdString();
  // The id names a file: anything but one plain name is refused before a file is touched.
  if (Status s = vault::delete_inbox_item(name); !s.ok()) {
    report("KW_INBOX_REJECT_WARNING", s.error());
    return;
  }
  (void)vault::append_activity(vault::ActivityAction::MemoryStored,
                               vault::activity_detail::rejected_inbox_item(name));
  clear_selection_and_refresh(shell);
}

}  // namespace kw::ui
