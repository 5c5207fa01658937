#include "ui/app_shell/memory_rows.h"

#include <optional>

#include <QString>

#include "common/text.h"
#include "i18n/i18n.h"

namespace kw::ui {
namespace {

constexpr std::string_view kBullet = " \u2022 ";

QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The date part of an RFC 3339 time: the first 10 bytes, never cutting a character in two.
std::string date_part(std::string_view text) {
  if (text.size() <= 10) return std::string(text);
  std::size_t cut = 10;
  while (cut > 0 && is_continuation(static_cast<unsigned char>(text[cut]))) --cut;
  return std::string(text.substr(0, cut));
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

// A text value, trimmed, when it is a text that is not blank; "" otherwise.
std::string non_blank_text(const json& value) {
  if (!value.is_string()) return {};
  return std::string(trim_white_space(value.get_ref<const std::string&>()));
}

std::string summary_of_object(const json& content) {
  for (const char* key : {"description", "summary", "text", "why", "notes", "detail"}) {
    auto it = content.find(key);
    if (it == content.end()) continue;
    std::string text = non_blank_text(*it);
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
    std::string text(trim_white_space(part("course_code") + " " + part("course_title")));
    if (!text.empty()) return text;
  }
  // Keys come in byte order (the object is a byte-ordered map).
  for (const auto& [key, value] : content.items()) {
    (void)key;
    if (std::string text = non_blank_text(value); !text.empty()) return text;
    if (value.is_array()) {
      // The first three text elements; other elements are skipped and do not count.
      std::vector<std::string> texts;
      for (const json& item : value) {
        if (texts.size() == 3) break;
        if (item.is_string()) texts.push_back(item.get<std::string>());
      }
      std::string joined = join(texts, ", ");
      if (!joined.empty()) return joined;
    }
  }
  return {};
}

// The heading's label: the kind's option text, or the all-memories title for "all" and for a
// filter that is no kind id (which counts nothing).
std::string list_label(std::string_view filter) {
  const std::optional<vault::MemoryKind> kind =
      filter == "all" ? std::nullopt : vault::kind_from_name(filter);
  if (!kind) return i18n::tr("ui.memories.all_title");
  switch (*kind) {
    case vault::MemoryKind::Achievement: return i18n::tr("ui.memories.option_achievement");
    case vault::MemoryKind::Evidence: return i18n::tr("ui.memories.option_evidence");
    case vault::MemoryKind::Reflection: return i18n::tr("ui.memories.option_reflection");
    case vault::MemoryKind::Aspiration: return i18n::tr("ui.memories.option_aspiration");
    case vault::MemoryKind::Snapshot: return i18n::tr("ui.memories.option_snapshot");
    case vault::MemoryKind::Connection: return i18n::tr("ui.memories.option_connection");
  }
  return i18n::tr("ui.memories.all_title");
}

}  // namespace

std::string_view kind_icon(vault::MemoryKind kind) {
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
  switch (kind) {
    case vault::MemoryKind::Achievement: return i18n::tr("ui.kind.achievement");
    case vault::MemoryKind::Evidence: return i18n::tr("ui.kind.evidence");
    case vault::MemoryKind::Reflection: return i18n::tr("ui.kind.reflection");
    case vault::MemoryKind::Aspiration: return i18n::tr("ui.kind.aspiration");
    case vault::MemoryKind::Snapshot: return i18n::tr("ui.kind.snapshot");
    case vault::MemoryKind::Connection: return i18n::tr("ui.kind.connection");
  }
  return "";
}

std::string memory_content_summary(const json& content) {
  if (content.is_string()) return content.get<std::string>();
  if (content.is_object()) return summary_of_object(content);
  return {};
}

MemoryRow memory_row(const vault::Memory& memory) {
  MemoryRow row;
  row.icon = q(kind_icon(memory.kind));
  row.item_id = q(memory.id);
  row.meta = q(kind_display_name(memory.kind) + std::string(kBullet) + memory.source +
               std::string(kBullet) + date_part(memory.updated_at));
  row.summary = q(memory_content_summary(memory.content));
  row.tag_text = q(join(memory.tags, ", "));
  row.title = q(memory.title);
  return row;
}

std::vector<MemoryRow> memories_rows(const std::vector<vault::Memory>& memories,
                                     std::string_view filter) {
  std::vector<MemoryRow> rows;
  for (const vault::Memory& memory : memories) {
    if (filter == "all" || vault::kind_name(memory.kind) == filter) rows.push_back(memory_row(memory));
  }
  return rows;
}

std::vector<MemoryRow> memories_rows(std::string_view filter) {
  return memories_rows(vault::list_memories(), filter);
}

std::string memories_list_title_text(const std::vector<vault::Memory>& memories,
                                     std::string_view filter) {
  std::size_t count = 0;
  for (const vault::Memory& memory : memories) {
    if (filter == "all" || vault::kind_name(memory.kind) == filter) ++count;
  }
  return list_label(filter) + " (" + std::to_string(count) + ")";
}

std::string memories_list_title_text(std::string_view filter) {
  return memories_list_title_text(vault::list_memories(), filter);
}

}  // namespace kw::ui
