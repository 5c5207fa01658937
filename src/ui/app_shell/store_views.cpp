/*
 * Holds the two view builders that the screen controller installs, each in a function-local
 * static, and puts what they build onto the window. The apply functions do nothing when the window
 * is gone or no builder is installed, so the store handlers may call them at any time.
 */
#include "ui/app_shell/store_views.h"

#include <utility>

#include "ui/app_shell/app_shell.h"

namespace kw::ui {
namespace {

SharingViewBuilder& sharing_slot() {
  static SharingViewBuilder builder;
  return builder;
}

MemoryListViewBuilder& memory_list_slot() {
  static MemoryListViewBuilder builder;
  return builder;
}

}  // namespace

SharingViewBuilder set_sharing_view_builder(SharingViewBuilder builder) {
  // The old builder is moved out before the new one is assigned, so the caller gets it back and
  // can restore it.
  SharingViewBuilder old = std::move(sharing_slot());
  sharing_slot() = std::move(builder);
  return old;
}

MemoryListViewBuilder set_memory_list_view_builder(MemoryListViewBuilder builder) {
  MemoryListViewBuilder old = std::move(memory_list_slot());
  memory_list_slot() = std::move(builder);
  return old;
}

void apply_sharing_view(const AppShell& shell) {
  if (!shell.alive() || !sharing_slot()) return;
  SharingView view = sharing_slot()();
  shell.set("sharing_rules", view.rows);
  shell.set("sharing_private_count", view.private_count);
  shell.set("sharing_shared_count", view.shared_count);
  shell.set("sharing_revoked_count", view.revoked_count);
}

void apply_memory_list_view(const AppShell& shell) {
  if (!shell.alive() || !memory_list_slot()) return;
  MemoryListView view = memory_list_slot()(shell.get_text("memories_filter"));
  shell.set("memory_rows", view.rows);
  shell.set("memories_list_title", view.title);
}

}  // namespace kw::ui
