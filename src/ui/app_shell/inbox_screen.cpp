#include "ui/app_shell/inbox_screen.h"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "common/file_id.h"
#include "common/files.h"
#include "common/strict_json.h"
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

std::string quote_json(const std::string& text) {
  return json(text).dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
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
  if (!is_safe_file_id(name)) {
    report("KW_INBOX_REJECT_WARNING",
           "Delete inbox item: invalid inbox item id " + quote_json(name) + ": not a plain file name");
    return;
  }
  const auto path = vault::inbox_dir() / (name + ".json");
  if (::unlink(path.c_str()) != 0) {
    const int e = errno;
    report("KW_INBOX_REJECT_WARNING", "Delete inbox item: " + os_error_text(e));
    return;
  }
  (void)vault::append_activity(vault::ActivityAction::MemoryStored,
                               vault::activity_detail::rejected_inbox_item(name));
  clear_selection_and_refresh(shell);
}

}  // namespace kw::ui
