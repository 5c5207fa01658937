#pragma once
// The rows of the memory list and its heading, built from the stored memories. The forms that
// take a listing let a caller share one read of the vault; the others list afresh, and a
// listing that yields nothing (a locked vault) gives no rows.

#include <string>
#include <string_view>
#include <vector>

#include "common/strict_json.h"
#include "ui/app_shell/rows.h"
#include "vault/memory_store.h"

namespace kw::ui {

// The kind's icon in memory rows.
std::string_view kind_icon(vault::MemoryKind kind);

// The translated kind name ("ui.kind.<kind id>").
std::string kind_display_name(vault::MemoryKind kind);

// The one-line summary of a memory's content (never shortened here).
std::string memory_content_summary(const json& content);

// One row of the memory list.
MemoryRow memory_row(const vault::Memory& memory);

// The rows for a filter ("all" or a kind id, compared exactly), in listing order.
std::vector<MemoryRow> memories_rows(const std::vector<vault::Memory>& memories,
                                     std::string_view filter);
std::vector<MemoryRow> memories_rows(std::string_view filter);

// "<label> (<count>)" for a filter.
std::string memories_list_title_text(const std::vector<vault::Memory>& memories,
                                     std::string_view filter);
std::string memories_list_title_text(std::string_view filter);

}  // namespace kw::ui
