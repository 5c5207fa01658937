/*
 * Builds the memory list's rows and heading and the dashboard's recent rows from shared memories.
 * memories_rows keeps one process-wide cache of built rows, keyed by memory address and guarded by
 * a mutex. A cached row is reused while the same shared memory is still listed and the kind labels
 * are unchanged, and forget_built_rows empties the cache. show_memory_list hands set_list_from a
 * source text made of the listing generation, the filter and the labels, plus a builder that runs
 * memories_rows, and then sets the heading. Summaries are views into the content where possible,
 * so only composed texts are copied.
 */
#include "ui/app_shell/memory_rows.h"

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "common/text.h"
#include "i18n/i18n.h"
#include "ui/app_shell/shell_helpers.h"

namespace kw::ui {
namespace {

// Converts as UTF-8 using the view's explicit length, so the view needs no terminating zero.
QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// A text value that is not blank, trimmed (a view into the value).
std::optional<std::string_view> non_blank_text(const json& value) {
  // Only text values count; numbers, arrays, objects and null give nothing here.
  if (!value.is_string()) return std::nullopt;
  // The view points into the JSON value's own string, so it stays valid only while `value` lives.
  std::string_view trimmed = trim_white_space(value.get_ref<const std::string&>());
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

// The summary of an object: a view into the content, or into `built` when it had to be
// composed. Rows are built for every memory on every refresh, so no text is copied twice.
std::string_view summary_of_object(const json& content, std::string& built) {
  // The first of these keys, in this order, whose value is non-blank text wins and is trimmed:
  // {"why":" x ","summary":"y"} gives "y".
  static constexpr std::array<const char*, 6> kPreferred = {"description", "summary", "text",
                                                            "why",         "notes",   "detail"};
  for (const char* key : kPreferred) {
    auto it = content.find(key);
    if (it == content.end()) continue;
    if (auto text = non_blank_text(*it)) return *text;
  }

  // Next come the labels of the category objects, joined with a bullet:
  // [{"label":"A"},7,{"label":"B"}] gives "A • B". Entries that are not objects are skipped, and
  // so are labels that are not text.
  if (auto it = content.find("categories"); it != content.end() && it->is_array()) {
    std::vector<std::string> labels;
    for (const json& e : *it) {
      if (!e.is_object()) continue;
      auto label = e.find("label");
      if (label != e.end() && label->is_string()) labels.push_back(label->get<std::string>());
    }
    if (!labels.empty()) return built = join_texts(labels, " \u2022 ");
  }

  // Next comes the code and title of the first course only, when it is an object. A missing part
  // is an empty text, so {"course_code":"CS101"} gives "CS101 ", which is trimmed to "CS101".
  if (auto it = content.find("courses");
      it != content.end() && it->is_array() && !it->empty() && it->front().is_object()) {
    const json& first = it->front();
    auto part = [&](const char* key) {
      auto f = first.find(key);
      return f != first.end() && f->is_string() ? f->get<std::string>() : std::string();
    };
    const std::string line = part("course_code") + " " + part("course_title");
    std::string_view trimmed = trim_white_space(line);
    if (!trimmed.empty()) return built = std::string(trimmed);
  }

  // kw::json keeps object keys in byte order, so iteration is the required key order.
  for (const auto& [key, value] : content.items()) {
    (void)key;
    // Last, the first value in key order that is either non-blank text or an array whose texts
    // picked by first_strings (given 3) join to something non-empty with ", ". An earlier key's
    // array therefore beats a later key's text.
    if (auto text = non_blank_text(value)) return *text;
    if (value.is_array()) {
      std::string joined = join_texts(first_strings(value, 3), ", ");
      if (!joined.empty()) return built = std::move(joined);
    }
  }
  // No usable value gives an empty summary.
  return {};
}

// The six kind labels, looked up once per list rather than once per row.
std::array<std::string, 6> kind_labels() {
  // Indexed by the kind's numeric value, so labels[k] pairs with kind k for each kind in
  // kMemoryKinds.
  std::array<std::string, 6> labels;
  for (vault::MemoryKind kind : vault::kMemoryKinds) {
    labels[static_cast<std::size_t>(kind)] = kind_display_name(kind);
  }
  return labels;
}

std::string_view summary_view(const json& content, std::string& built) {
  // Text content is returned whole, neither trimmed nor shortened; content that is neither text
  // nor an object has no summary.
  if (content.is_string()) return content.get_ref<const std::string&>();
  if (content.is_object()) return summary_of_object(content, built);
  return {};
}

// The kind icons as window texts, made once.
const std::array<QString, 6>& icon_texts() {
  // Initialized on the first call only; the lambda fills each slot by the kind's numeric value.
  static const std::array<QString, 6> icons = [] {
    std::array<QString, 6> out;
    for (vault::MemoryKind kind : vault::kMemoryKinds) {
      out[static_cast<std::size_t>(kind)] = q(kind_icon(kind));
    }
    return out;
  }();
  return icons;
}

MemoryRow row_with_label(const vault::Memory& memory, const std::string& label) {
  MemoryRow row;
  // Holds a composed summary, so it must outlive the view summary_view returns; bounded_text reads
  // that view before this function returns.
  std::string built;
  row.icon = icon_texts()[static_cast<std::size_t>(memory.kind)];
  row.item_id = q(memory.id);
  // The meta line reads "<label> • <source> • <date prefix>", with the source bounded to
  // kRowTextChars.
  row.meta = q(label + " \u2022 " + bounded_text(memory.source, kRowTextChars) + " \u2022 " +
               date_prefix(memory.updated_at));
  row.summary = q(bounded_text(summary_view(memory.content, built), kRowTextChars));
  row.tag_text = q(tag_line(memory.tags));
  row.title = q(bounded_text(memory.title, kRowTextChars));
  return row;
}

// The rows built for shared memories, so that a listing rebuilds only the rows of memories it
// did not hand out last time (a shared memory never changes). An entry holds its memory weakly
// and is matched by ownership, so a new memory at a freed one's address never takes its row;
// entries of memories nobody holds any more go at the next build.
struct BuiltRow {
  // Weak, so the cache never keeps a memory alive.
  std::weak_ptr<const vault::Memory> memory;
  MemoryRow row;
};

struct BuiltRows {
  std::mutex mutex;
  // Rows embed the kind label, so when these differ from the current labels every cached row is
  // stale.
  std::array<std::string, 6> labels;  // the kind labels the rows were built with
  std::unordered_map<const vault::Memory*, BuiltRow> rows;
};

BuiltRows& built_rows() {
  static BuiltRows built;
  return built;
}

// Equal only when neither handle precedes the other in owner order, which means both share one
// control block. An empty weak handle matches no shared memory, and an expired one still compares
// by its old owner.
bool same_owner(const std::weak_ptr<const vault::Memory>& a, const vault::SharedMemory& b) {
  return !a.owner_before(b) && !b.owner_before(a);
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
  // Reached only for a value outside the six enumerators.
  return "";
}

std::string kind_display_name(vault::MemoryKind kind) {
  // The key is "ui.kind." followed by the kind's id from kind_name.
  const std::string key = "ui.kind." + std::string(vault::kind_name(kind));
  return i18n::tr(key);
}

std::string memory_content_summary(const json& content) {
  std::string built;
  // Copied before `built` goes out of scope, since the view may point into it.
  return std::string(summary_view(content, built));
}

MemoryRow memory_row(const vault::Memory& memory) {
  return row_with_label(memory, kind_display_name(memory.kind));
}

std::vector<MemoryRow> memories_rows(const vault::MemoryListing& memories,
                                     std::string_view filter) {
  std::vector<MemoryRow> rows;
  // Only the "all" filter knows the row count in advance.
  const bool all = filter == "all";
  if (all) rows.reserve(memories.size());
  const std::array<std::string, 6> labels = kind_labels();
  BuiltRows& built = built_rows();
  // One lock covers the label check, the pruning and every lookup, so concurrent builds never
  // interleave on the shared cache.
  std::lock_guard<std::mutex> lock(built.mutex);
  if (built.labels != labels) {
    built.rows.clear();
    built.labels = labels;
  }
  // Dropping entries whose memory is gone stops the map from growing with freed addresses.
  std::erase_if(built.rows, [](const auto& entry) { return entry.second.memory.expired(); });
  for (const vault::SharedMemory& shared : memories) {
    const vault::Memory& m = *shared;
    if (!all && vault::kind_name(m.kind) != filter) continue;
    // A new address default-constructs an entry with an empty weak handle, which fails same_owner
    // below, so the row gets built.
    BuiltRow& entry = built.rows[&m];
    // A matching owner is the very same shared memory, whose row can be reused. A different memory
    // now living at a reused address is rebuilt.
    if (!same_owner(entry.memory, shared)) {
      entry.memory = shared;
      entry.row = row_with_label(m, labels[static_cast<std::size_t>(m.kind)]);
    }
    rows.push_back(entry.row);
  }
  return rows;
}

std::vector<MemoryRow> memories_rows(const std::vector<vault::Memory>& memories,
                                     std::string_view filter) {
  return memories_rows(vault::share_all(memories), filter);
}

std::vector<MemoryRow> memories_rows(std::string_view filter) {
  return memories_rows(vault::list_shared_memories(), filter);
}

void forget_built_rows() {
  BuiltRows& built = built_rows();
  std::lock_guard<std::mutex> lock(built.mutex);
  built.rows.clear();
}

std::size_t built_rows_for_test() {
  BuiltRows& built = built_rows();
  std::lock_guard<std::mutex> lock(built.mutex);
  return built.rows.size();
}

std::string memories_list_title_text(const vault::MemoryListing& memories,
                                     std::string_view filter) {
  std::string label;
  std::size_t count = 0;
  if (filter == "all") {
    label = i18n::tr("ui.memories.all_title");
    count = memories.size();
  } else {
    for (const vault::SharedMemory& m : memories) {
      if (vault::kind_name(m->kind) == filter) ++count;
    }
    // A filter naming a known kind uses that kind's option label; any other filter text gets the
    // all-memories label. With three memories counted, the result is "<label> (3)".
    const std::string key = vault::kind_from_name(filter)
                                ? "ui.memories.option_" + std::string(filter)
                                : std::string("ui.memories.all_title");
    label = i18n::tr(key);
  }
  return label + " (" + std::to_string(count) + ")";
}

std::string memories_list_title_text(const std::vector<vault::Memory>& memories,
                                     std::string_view filter) {
  return memories_list_title_text(vault::share_all(memories), filter);
}

std::string memories_list_title_text(std::string_view filter) {
  return memories_list_title_text(vault::list_shared_memories(), filter);
}

std::vector<MemoryRow> recent_memory_rows(const vault::MemoryListing& memories) {
  // Takes the first five memories in listing order, with no filter, no row cache and no summary.
  constexpr std::size_t kRecent = 5;
  std::vector<MemoryRow> rows;
  for (std::size_t i = 0; i < memories.size() && i < kRecent; ++i) {
    const vault::Memory& m = *memories[i];
    MemoryRow row;
    row.icon = q(kind_icon(m.kind));
    row.item_id = q(m.id);
    // The meta here is "<label> - <updated_at>", using the bounded timestamp rather than the date
    // prefix.
    row.meta = q(kind_display_name(m.kind) + " - " + bounded_text(m.updated_at, kRowTextChars));
    row.tag_text = q(tag_line(m.tags));
    row.title = q(bounded_text(m.title, kRowTextChars));
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<MemoryRow> recent_memory_rows(const std::vector<vault::Memory>& memories) {
  return recent_memory_rows(vault::share_all(memories));
}

void show_memory_list(const AppShell& shell, const vault::MemoryListingSnapshot& listing,
                      const std::string& filter) {
  // Nothing is read or built once the window is gone.
  if (!shell.alive()) return;
  const vault::MemoryListing& memories = *listing.memories;
  // The rows' texts come from the memories, the filter and the kind labels of the language.
  QString source = QString::number(listing.generation);
  source += QLatin1Char('\n');
  source += q(filter);
  for (const std::string& label : kind_labels()) {
    source += QLatin1Char('\n');
    source += q(label);
  }
  shell.set_list_from("memory_rows", source,
                      [&] { return to_variant_list(memories_rows(memories, filter)); });
  shell.set_memories_list_title(q(memories_list_title_text(memories, filter)));
}

}  // namespace kw::ui
