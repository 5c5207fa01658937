#include "ui/app_shell/memory_rows.h"

#include <cstdint>

#include "common/text.h"
#include "i18n/i18n.h"

namespace kw::ui {

namespace memory_text {
namespace {

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::string byte_prefix(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return std::string(text);
  std::size_t cut = max_bytes;
  while (cut > 0 && is_continuation(static_cast<unsigned char>(text[cut]))) --cut;
  return std::string(text.substr(0, cut));
}

std::vector<std::string> split_comma_list(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t comma = text.find(',', start);
    std::string part(trim_white_space(
        text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
    if (!part.empty()) parts.push_back(std::move(part));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return parts;
}

std::vector<std::string> first_strings(const json& list, std::size_t n) {
  std::vector<std::string> out;
  if (!list.is_array()) return out;
  for (const json& item : list) {
    if (out.size() >= n) break;
    if (item.is_string()) out.push_back(item.get<std::string>());
  }
  return out;
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

}  // namespace memory_text

namespace {

using memory_text::join;

std::string trim(std::string_view text) { return std::string(trim_white_space(text)); }

constexpr std::string_view kBullet = " \u2022 ";

QString q(const std::string& text) { return QString::fromStdString(text); }

// A text field of an object, trimmed, when it is a text that is not blank.
std::string trimmed_text_field(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return {};
  return trim(it->get_ref<const std::string&>());
}

std::string object_summary(const json& content) {
  for (const char* key : {"description", "summary", "text", "why", "notes", "detail"}) {
    std::string text = trimmed_text_field(content, key);
    if (!text.empty()) return text;
  }
  if (auto it = content.find("categories"); it != content.end() && it->is_array()) {
    std::vector<std::string> labels;
    for (const json& item : *it) {
      if (!item.is_object()) continue;
      auto label = item.find("label");
      if (label != item.end() && label->is_string()) labels.push_back(label->get<std::string>());
    }
    if (!labels.empty()) return join(labels, kBullet);
  }
  if (auto it = content.find("courses");
      it != content.end() && it->is_array() && !it->empty() && it->front().is_object()) {
    const json& course = it->front();
    auto part = [&](const char* key) {
      auto f = course.find(key);
      return f != course.end() && f->is_string() ? f->get<std::string>() : std::string();
    };
    std::string text = trim(part("course_code") + " " + part("course_title"));
    if (!text.empty()) return text;
  }
  // Keys come in byte order (the object is a byte-ordered map).
  for (const auto& [key, value] : content.items()) {
    if (value.is_string()) {
      std::string text = trim(value.get_ref<const std::string&>());
      if (!text.empty()) return text;
    } else if (value.is_array()) {
      std::string text = join(memory_text::first_strings(value, 3), ", ");
      if (!text.empty()) return text;
    }
  }
  return {};
}

bool matches(const vault::Memory& memory, std::string_view filter) {
  return filter == "all" || vault::kind_name(memory.kind) == filter;
}

}  // namespace

std::string memory_row_icon(vault::MemoryKind kind) {
  switch (kind) {
    case vault::MemoryKind::Achievement: return "🏆";
    case vault::MemoryKind::Evidence: return "📎";
    case vault::MemoryKind::Reflection: return "💭";
    case vault::MemoryKind::Aspiration: return "🎯";
    case vault::MemoryKind::Snapshot: return "📸";
    case vault::MemoryKind::Connection: return "🔗";
  }
  return "";
}

std::string kind_display_name(vault::MemoryKind kind) {
  return i18n::tr("ui.kind." + std::string(vault::kind_name(kind)));
}

std::string content_summary(const json& content) {
  if (content.is_string()) return content.get<std::string>();
  if (content.is_object()) return object_summary(content);
  return {};
}

std::vector<MemoryRow> memories_rows_of(const std::vector<vault::Memory>& memories,
                                        std::string_view filter) {
  std::vector<MemoryRow> rows;
  for (const vault::Memory& memory : memories) {
    if (!matches(memory, filter)) continue;
    MemoryRow row;
    row.icon = q(memory_row_icon(memory.kind));
    row.item_id = q(memory.id);
    row.meta = q(kind_display_name(memory.kind) + std::string(kBullet) + memory.source +
                 std::string(kBullet) + memory_text::byte_prefix(memory.updated_at, 10));
    row.summary = q(content_summary(memory.content));
    row.tag_text = q(join(memory.tags, ", "));
    row.title = q(memory.title);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string memories_list_title_of(const std::vector<vault::Memory>& memories,
                                   std::string_view filter) {
  std::size_t count = 0;
  for (const vault::Memory& memory : memories) {
    if (matches(memory, filter)) ++count;
  }
  std::string key = "ui.memories.all_title";
  if (filter != "all") {
    for (vault::MemoryKind kind : vault::kMemoryKinds) {
      if (vault::kind_name(kind) == filter) key = "ui.memories.option_" + std::string(filter);
    }
  }
  return i18n::tr(key) + " (" + std::to_string(count) + ")";
}

MemoryListView memory_list_view(const QString& filter) {
  const std::vector<vault::Memory> memories = vault::list_memories();
  const std::string f = filter.toStdString();
  return MemoryListView{to_variant_list(memories_rows_of(memories, f)),
                        q(memories_list_title_of(memories, f))};
}

std::vector<MemoryRow> memories_rows(std::string_view filter) {
  return memories_rows_of(vault::list_memories(), filter);
}

std::string memories_list_title_text(std::string_view filter) {
  return memories_list_title_of(vault::list_memories(), filter);
}

}  // namespace kw::ui
