#pragma once
// The memory list of the memories page: its rows for a kind filter and its heading with the
// count. Both read the vault afresh on every call; a listing that fails counts as no memories.

#include <string>
#include <string_view>
#include <vector>

#include "common/strict_json.h"
#include "ui/app_shell/rows.h"
#include "ui/app_shell/store_views.h"
#include "vault/memory_store.h"

namespace kw::ui {

// Rows for "all" or a kind id (compared exactly), in listing order (newest first).
std::vector<MemoryRow> memories_rows(std::string_view filter);
// "<label> (<count>)" for the filter.
std::string memories_list_title_text(std::string_view filter);
// Rows and heading together, as the store handlers' memory list builder wants them.
MemoryListView memory_list_view(const QString& filter);
// The translated name of a kind ("ui.kind.<kind id>").
std::string kind_display_name(vault::MemoryKind kind);

// The same, over memories already read.
std::vector<MemoryRow> memories_rows_of(const std::vector<vault::Memory>& memories,
                                        std::string_view filter);
std::string memories_list_title_of(const std::vector<vault::Memory>& memories,
                                   std::string_view filter);

// The list row's icon of a kind.
std::string memory_row_icon(vault::MemoryKind kind);
// The one-line summary of a memory's content shown under its title.
std::string content_summary(const json& content);

// Text helpers of the memory list and the add form. Kept in their own namespace so they never
// meet the controller's general helpers.
namespace memory_text {
// The first `max_bytes` bytes, never ending inside a multi-byte character; shorter texts whole.
std::string byte_prefix(std::string_view text, std::size_t max_bytes);
// The parts between commas, trimmed, empty parts dropped, in order.
std::vector<std::string> split_comma_list(std::string_view text);
// The first `n` text elements of a JSON list, in order; other elements are skipped.
std::vector<std::string> first_strings(const json& list, std::size_t n);
std::string join(const std::vector<std::string>& parts, std::string_view separator);
}  // namespace memory_text

}  // namespace kw::ui
