/*
 * Removes the memory file the detail overlay shows, passing the digest it was shown from, then
 * records the deletion, closes the overlay and rebuilds the list for the current filter.
 */
#include "ui/app_shell/memory_delete.h"

#include <string>

#include <QString>

#include "ui/app_shell/memory_detail_screen.h"
#include "ui/app_shell/store_views.h"
#include "vault/activity_log.h"
#include "vault/export_delete.h"

namespace kw::ui {

void on_delete_memory(const AppShell& shell) {
  if (!shell.alive()) return;
  const std::string id = shell.get_text("detail_id").toStdString();
  if (id.empty()) return;
  bool changed = false;
  Status removed = vault::delete_memory_file(id, shown_memory_digest(shell, id), changed);
  // Checked before the status: a file that changed since it was shown is reopened with its current
  // content rather than reported as a failed delete.
  if (changed) {
    show_memory_again(shell, QString::fromStdString(id));
    return;
  }
  if (!removed.ok()) {
    shell.set("detail_status", QStringLiteral("Delete failed: ") +
                                   QString::fromStdString(removed.error()));
    shell.set("detail_status_visible", true);
    // Disarms the confirmation so a second click must confirm again.
    shell.set("detail_confirm_delete", false);
    return;
  }
  (void)vault::append_activity(vault::ActivityAction::MemoryDeleted,
                               vault::activity_detail::deleted_memory(id));
  shell.set("detail_open", false);
  shell.set("detail_confirm_delete", false);
  apply_memory_list_view(shell);
}

}  // namespace kw::ui
