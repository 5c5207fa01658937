#pragma once
// The screen controller's frame: the full refresh of every counter and list, the window texts,
// the page header, navigation, exit, and the registration of the window's callbacks.
//
// Every handler holds the window only weakly (AppShell) and does nothing once it is gone; no
// handler throws into the event loop.

#include <cstddef>
#include <string>
#include <string_view>

#include <QString>

#include "app/runtime_controller.h"
#include "app/shell_context.h"
#include "common/strict_json.h"
#include "ui/app_shell/app_shell.h"
#include "ui/app_shell/rows.h"

namespace kw::ui {

// The full refresh: vault id line, owner, counters, inbox, recent memories, memory list,
// activity, story, trust line, removal kinds and sharing, in this order. Each store is read
// once per refresh and every list is derived from that one read. Never fails.
void refresh_shell_full(const AppShell& shell);

// Installs the controller's builders into the hooks other handlers call after they change
// data (the full refresh, the sharing view, the memory list view).
void install_controller();

// The inbox count line: "{count} {word} waiting for review".
std::string inbox_count_summary(std::size_t n);
// The trust line for the vault's state and an inbox count (the other form counts the inbox).
std::string trust_line_text(std::size_t inbox_count);
std::string trust_line_text();
// The dashboard's inbox alert, "" when the inbox is empty.
std::string inbox_alert_text(std::size_t inbox_count);

// The one-line preview of an inbox item's content.
std::string inbox_content_preview(const json& content);

// The page ids the controller accepts as they are; every other text becomes "home".
std::string normalize_page_id(std::string_view page_id);

// Sets every keyed text and the texts composed from the context, then puts the data-bearing
// properties back to their empty state.
void apply_shell_texts(const AppShell& shell, const app::ShellContext& context);

// Sets current_page_title and current_page_body for a page.
void page_header_text(const AppShell& shell, const app::ShellContext& context,
                      std::string_view page_id);

// The window as a start shows it: the home page, the vault panel for the vault's state with no
// message and empty fields, every text, and the vault's lists when it is unlocked, emptied
// otherwise. The start sequence and a successful destroy both use it. A poisoned runtime
// controller is a fatal fault.
void show_start_state(const AppShell& shell, const app::ShellContext& context,
                      const app::RuntimeControllerRef& controller);

// Handler of navigate.
void on_navigate(const AppShell& shell, const app::ShellContext& context, const QString& page_id);

// Handler of exit_app: hides the window and ends the process with exit code 0.
[[noreturn]] void on_exit(const AppShell& shell);

// Registers the handlers on the window's callbacks, in the fixed order. Each handler that
// needs the context gets its own copy; the runtime controller is shared with the vault and
// language handlers.
void register_shell_callbacks(const AppShell& shell, const app::ShellContext& context,
                              const app::RuntimeControllerRef& controller);

}  // namespace kw::ui
