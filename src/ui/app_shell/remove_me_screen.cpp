#include "ui/app_shell/remove_me_screen.h"

#include <string>

#include <QString>

#include "common/log.h"
#include "common/time.h"
#include "i18n/i18n.h"
#include "ui/app_shell/refresh.h"
#include "vault/activity_log.h"
#include "vault/export_delete.h"
#include "vault/memory_store.h"

namespace kw::ui {

void on_export_memories(const AppShell& shell) {
  auto written = vault::export_memories(now_utc());
  QString status;
  const bool failed = !written.ok();
  if (!failed) {
    // A part of the path that is not UTF-8 shows as the replacement character.
    status = QStringLiteral("Backup saved: ") + QString::fromUtf8(written->string());
  } else {
    status = QStringLiteral("Export failed: ") + QString::fromStdString(written.error());
  }
  if (!shell.alive()) return;
  shell.set("export_status", status);
  shell.set("export_error", failed);
  shell.set("export_done", true);
}

namespace {

// The line of a bulk deletion's step: empty after a pass that removed every memory file it met,
// else how many could not be removed and why the first could not.
QString deletion_status(const vault::BulkDeletion& done) {
  if (done.failed == 0) return QString();
  return QString::fromStdString(i18n::format_tr(
      "ui.remove.delete_failed", {{"count", std::to_string(done.failed)}, {"cause", done.error}}));
}

}  // namespace

void on_delete_kind(const AppShell& shell, int index) {
  if (index < 0 || index >= static_cast<int>(vault::kMemoryKinds.size())) return;
  const vault::MemoryKind kind = vault::kMemoryKinds[static_cast<std::size_t>(index)];
  const std::string name(vault::kind_name(kind));
  const vault::BulkDeletion done = vault::delete_memories_of_kind(kind);
  // What went is recorded, also when some memories stayed.
  if (done.removed > 0) {
    (void)vault::append_activity(
        vault::ActivityAction::MemoryDeleted,
        vault::activity_detail::bulk_deleted(done.removed, done.removed + done.failed, name));
  }
  if (done.failed == 0) {
    log::info(kRemoveMeLogTarget,
              "Deleted " + std::to_string(done.removed) + " " + name + " memories");
  } else {
    log::warn(kRemoveMeLogTarget, "delete_by_kind(" + name + ") failed: " + done.error);
  }
  refresh_shell(shell);
  if (shell.alive()) shell.set("delete_kind_status", deletion_status(done));
}

void on_delete_all_memories(const AppShell& shell) {
  const vault::BulkDeletion done = vault::delete_all_memory_files();
  if (done.removed > 0) {
    (void)vault::append_activity(vault::ActivityAction::MemoryDeleted,
                                 vault::activity_detail::deleted_all(done.removed,
                                                                     done.removed + done.failed));
  }
  if (done.failed == 0) {
    log::info(kRemoveMeLogTarget, vault::activity_detail::deleted_all(done.removed, done.removed));
  } else {
    log::warn(kRemoveMeLogTarget, "delete_all failed: " + done.error);
  }
  refresh_shell(shell);
  if (shell.alive()) shell.set("delete_all_status", deletion_status(done));
}

}  // namespace kw::ui
