#pragma once
// Views the store handlers put back into the window after a change, built by the screen
// controller: the sharing rows with their three counters, and the memory rows with the list
// heading for a filter. The controller installs the builders; until it does, a handler leaves
// those properties as they are.

#include <functional>

#include <QString>
#include <QVariantList>

namespace kw::ui {

class AppShell;

struct SharingView {
  QVariantList rows;  // SharingRow records, one per stored rule
  int private_count = 0;
  int shared_count = 0;
  int revoked_count = 0;
};

struct MemoryListView {
  QVariantList rows;  // MemoryRow records for the filter
  QString title;      // the list heading for the filter
};

using SharingViewBuilder = std::function<SharingView()>;
using MemoryListViewBuilder = std::function<MemoryListView(const QString& filter)>;

// Each returns the builder it replaces.
SharingViewBuilder set_sharing_view_builder(SharingViewBuilder builder);
MemoryListViewBuilder set_memory_list_view_builder(MemoryListViewBuilder builder);

// Sets sharing_rules and the three sharing counters; nothing without a builder or a window.
void apply_sharing_view(const AppShell& shell);
// Sets memory_rows and memories_list_title for the window's memories_filter.
void apply_memory_list_view(const AppShell& shell);

}  // namespace kw::ui
