#pragma once
// Handlers of the "Remove Me" page: export, delete by kind and delete all. Each finishes its
// file work even when the window is gone, then touches the window only if it still exists.
// (Destroying the vault lives with the vault identity handlers.)

#include "ui/app_shell/app_shell.h"

namespace kw::ui {

inline constexpr char kRemoveMeLogTarget[] = "keepwell::ui::app_shell::remove_me_screen";

// export_memories: writes the export file, then sets export_status, export_error (whether it
// failed) and export_done.
void on_export_memories(const AppShell& shell);
// delete_kind: `index` is the row of removal_kinds (0 to 5, the kind order); any other index
// does nothing at all. Removes that kind's listed memories, records how many went (also when
// some could not be removed) and logs it, refreshes, then sets delete_kind_status: empty, or
// how many files could not be removed and why.
void on_delete_kind(const AppShell& shell, int index);
// delete_all_memories: removes every listed memory (none while locked), records and logs it as
// delete_kind does, refreshes, then sets delete_all_status as delete_kind sets its line.
void on_delete_all_memories(const AppShell& shell);

}  // namespace kw::ui
