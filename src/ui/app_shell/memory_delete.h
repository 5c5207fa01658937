#pragma once
// Handler of the detail overlay's confirmed delete.

#include "ui/app_shell/app_shell.h"

namespace kw::ui {

// delete_memory: removes the file of the memory named by detail_id, while it holds what the
// overlay shows (see shown_memory_digest). On success it records the deletion, closes and
// disarms the overlay and rebuilds the memory list for the current filter (no full refresh); a
// file that changed since is left and shown again (show_memory_again); on any other failure
// the overlay stays open with "Delete failed: {error}".
// Nothing happens without the window or with an empty detail_id.
void on_delete_memory(const AppShell& shell);

}  // namespace kw::ui
