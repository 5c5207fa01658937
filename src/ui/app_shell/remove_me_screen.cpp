#include "ui/app_shell/remove_me_screen.h"

#include <string>

#include <QString>

#include "common/log.h"
#include "common/time.h"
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

void on_delete_kind(const AppShell& shell, int index) {
  if (index < 0 || index >= static_cast<int>(vault::kMemoryKinds.size())) return;
  const vault::MemoryKind kind = vault::kMemoryKinds[static_cast<std::size_t>(index)];
  const std::string name(vault::kind_name(kind));
  auto removed = vault::delete_memories_of_kind(kind);
  if (removed.ok()) {
    if (*removed > 0) {
      (void)vault::append_activity(vault::ActivityAction::MemoryDeleted,
                                   vault::activity_detail::bulk_deleted(*removed, name));
    }
    log::info(kRemoveMeLogTarget,
              "Deleted " + std::to_string(*removed) + " " + name + " memories");
  } else {
    log::warn(kRemoveMeLogTarget, "delete_by_kind(" + name + ") failed: " + removed.error());
  }
  refresh_shell(shell);
}

void on_delete_all_memories(const AppShell& shell) {
  auto removed = vault::delete_all_memory_files();
  if (removed.ok()) {
    if (*removed > 0) {
      (void)vault::append_activity(vault::ActivityAction::MemoryDeleted,
                                   vault::activity_detail::deleted_all(*removed));
    }
    log::info(kRemoveMeLogTarget, vault::activity_detail::deleted_all(*removed));
  } else {
    log::warn(kRemoveMeLogTarget, "delete_all failed: " + removed.error());
  }
  refresh_shell(shell);
}

}  // namespace kw::ui
