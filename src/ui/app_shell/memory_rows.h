#pragma once
// The rows of the memory list and its heading, built from the stored memories. The forms that
// take a listing let one refresh share a single read of the vault; the others list afresh.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "ui/app_shell/app_shell.h"
#include "ui/app_shell/rows.h"
#include "vault/memory_store.h"

namespace kw::ui {

// The kind's icon in memory rows, recent memories and compose rows.
std::string_view kind_icon(vault::MemoryKind kind);

// The translated kind name ("ui.kind.<kind id>").
std::string kind_display_name(vault::MemoryKind kind);

// The one-line summary of a memory's content (never shortened here).
std::string memory_content_summary(const json& content);

// One row of the memory list.
MemoryRow memory_row(const vault::Memory& memory);

// The rows for a filter ("all" or a kind id, compared exactly), in listing order.
std::vector<MemoryRow> memories_rows(const vault::MemoryListing& memories,
                                     std::string_view filter);
std::vector<MemoryRow> memories_rows(const std::vector<vault::Memory>& memories,
                                     std::string_view filter);
std::vector<MemoryRow> memories_rows(std::string_view filter);

// Forgets the rows kept from earlier builds (when the vault locks, nothing built from its
// memories stays), and how many are kept (for tests).
void forget_built_rows();
std::size_t built_rows_for_test();

// "<label> (<count>)" for a filter.
std::string memories_list_title_text(const vault::MemoryListing& memories,
                                     std::string_view filter);
std::string memories_list_title_text(const std::vector<vault::Memory>& memories,
                                     std::string_view filter);
std::string memories_list_title_text(std::string_view filter);

// The rows of the dashboard's recent memories: the first five of the listing.
std::vector<MemoryRow> recent_memory_rows(const vault::MemoryListing& memories);
std::vector<MemoryRow> recent_memory_rows(const std::vector<vault::Memory>& memories);

// Sets memory_rows and memories_list_title for `filter` from one listing. The rows are built
// only when the window does not already show the rows of this listing, filter and language.
void show_memory_list(const AppShell& shell, const vault::MemoryListingSnapshot& listing,
                      const std::string& filter);

}  // namespace kw::ui
