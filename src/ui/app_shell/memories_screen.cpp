#include "ui/app_shell/memories_screen.h"

#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "common/log.h"
#include "common/text.h"
#include "i18n/i18n.h"
#include "ui/app_shell/memory_rows.h"
#include "ui/app_shell/refresh.h"
#include "vault/data_files.h"
#include "vault/session_key.h"

namespace kw::ui {
namespace {

constexpr std::string_view kLogTarget = "keepwell::ui::memories";

// How often a clashing id makes the handler read the clock again before it gives up.
constexpr int kMaxIdAttempts = 1000;

QString q(const std::string& text) { return QString::fromStdString(text); }

std::string text_of(const AppShell& shell, const char* name) {
  return shell.get_text(name).toStdString();
}

// True when a memory file of this id is present (or its presence cannot be told).
bool memory_file_taken(const std::string& id) {
  std::error_code ec;
  auto status = std::filesystem::symlink_status(vault::data_folder() / vault::memory_file_name(id), ec);
  if (ec) return ec != std::errc::no_such_file_or_directory;
  return status.type() != std::filesystem::file_type::not_found;
}

// The tags of the form: the parts between commas, trimmed, empty parts dropped, order and
// repeats kept.
std::vector<std::string> form_tags(std::string_view text) {
  std::vector<std::string> tags;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    const std::string_view part =
        trim_white_space(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (!part.empty()) tags.emplace_back(part);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return tags;
}

// A blank title or a locked vault: the form's own hint.
void report_failure(const AppShell& shell) {
  shell.set("new_memory_status", q(i18n::tr("ui.memories.store_failed")));
  shell.set("new_memory_error", true);
}

// Any other cause is named (a full disk, a memory too large to store, ...).
void report_store_error(const AppShell& shell, const std::string& cause) {
  shell.set("new_memory_status", q(i18n::format_tr("ui.memories.store_error", {{"cause", cause}})));
  shell.set("new_memory_error", true);
}

}  // namespace

std::string new_memory_id(TimePoint t) {
  const long long nanos = t.time_since_epoch().count();
  long long micros_of_second = (nanos / 1000) % 1'000'000;
  if (micros_of_second < 0) micros_of_second += 1'000'000;
  return vault::owner_memory_id(unix_millis(t), micros_of_second);
}

vault::MemoryKind form_kind(std::string_view text) {
  for (vault::MemoryKind kind : vault::kMemoryKinds) {
    if (vault::kind_name(kind) == text) return kind;
  }
  return vault::MemoryKind::Achievement;
}

void on_store_memory(const AppShell& shell, const Clock& clock) {
  if (!shell.alive()) return;

  const std::string title = std::string(trim_white_space(text_of(shell, "new_memory_title")));
  if (title.empty()) {
    report_failure(shell);
    return;
  }

  vault::Memory memory;
  memory.kind = form_kind(text_of(shell, "new_memory_kind"));
  memory.title = title;
  memory.tags = form_tags(text_of(shell, "new_memory_tags"));
  memory.content = json::object({{"description", text_of(shell, "new_memory_description")}});
  memory.source = std::string(trim_white_space(text_of(shell, "new_memory_source")));
  if (memory.source.empty()) memory.source = "manual";

  // One clock reading gives the id and both times; an id that is already stored is never
  // reused: the clock is read again.
  bool free_id = false;
  for (int attempt = 0; attempt < kMaxIdAttempts && !free_id; ++attempt) {
    const TimePoint now = clock();
    memory.id = new_memory_id(now);
    memory.created_at = rfc3339_utc(now);
    memory.updated_at = memory.created_at;
    free_id = !memory_file_taken(memory.id);
  }
  if (!free_id) {
    log::warn(kLogTarget, "No free memory id; nothing stored", {{"last_id", memory.id}});
    report_store_error(shell, "No free memory id");
    return;
  }

  Status saved = vault::save_memory(memory);
  if (!shell.alive()) return;
  if (!saved.ok()) {
    log::warn(kLogTarget, "Storing a new memory failed", {{"error", saved.error()}});
    if (vault::is_unlocked()) {
      report_store_error(shell, saved.error());
    } else {
      report_failure(shell);
    }
    return;
  }

  shell.set("new_memory_title", QString());
  shell.set("new_memory_description", QString());
  shell.set("new_memory_tags", QString());
  shell.set("new_memory_source", QStringLiteral("manual"));
  shell.set("new_memory_kind", QStringLiteral("achievement"));
  shell.set("new_memory_status", q(i18n::tr("ui.memories.store_success")));
  shell.set("new_memory_error", false);
  refresh_shell(shell);
}

void on_filter_memories(const AppShell& shell, const QString& filter) {
  if (!shell.alive()) return;
  shell.set("memories_filter", filter);
  show_memory_list(shell, vault::list_memory_snapshot(), filter.toStdString());
}

void register_memories_screen(const AppShell& shell, Clock clock) {
  shell.on("store_memory", [shell, clock = std::move(clock)](const QVariantList&) {
    on_store_memory(shell, clock);
  });
  shell.on("filter_memories", [shell](const QVariantList& args) {
    on_filter_memories(shell, args.isEmpty() ? QString() : args.front().toString());
  });
}

}  // namespace kw::ui
