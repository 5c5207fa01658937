#pragma once
// Handlers of the memories page: storing the add form as a new memory, and the kind filter of
// the memory list. Both hold only the window's weak handle and do nothing once it is gone.

#include <QString>
#include <optional>
#include <string>
#include <string_view>

#include "common/time.h"
#include "ui/app_shell/app_shell.h"
#include "vault/memory_store.h"

namespace kw::ui {

// The id of a memory added in the window: "mem_<unix milliseconds>_<microsecond of the second>".
std::string new_memory_id(TimePoint t);

// The kind of the add form's kind text, compared exactly; any other text is an achievement.
vault::MemoryKind form_kind(std::string_view text);

// `store_memory`: reads the add form from the root, stores it as a new memory and, on success,
// resets the form and runs the full refresh. The clock is read once per attempt for the id and
// both times; an id whose file already exists reads the clock again, so a new memory never
// replaces a stored one.
void on_store_memory(const AppShell& shell, const Clock& clock);

// `filter_memories`: sets the filter as received, the rows and the list title.
void on_filter_memories(const AppShell& shell, const QString& filter);

// Connects both handlers to the root callbacks `store_memory` and `filter_memories`.
void register_memories_screen(const AppShell& shell, Clock clock = system_clock());

}  // namespace kw::ui
