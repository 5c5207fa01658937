#include "ui/app_shell/inbox_screen.h"

#include <QPointer>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "decision/fault.h"
#include "ui/app_shell/memory_rows.h"
#include "ui/app_shell/refresh.h"
#include "ui/app_shell/shell_helpers.h"
#include "vault/activity_log.h"

namespace kw::ui {
namespace {

void report(std::string_view code, std::string detail) {
  decision::report_fault(decision::make_fault(code, std::move(detail)));
}

// What one window showed of the inbox: the digest of the item behind each card the last refresh
// set, and of the item the panel shows. Kept for that window only.
struct ShownInbox {
  QPointer<QObject> window;
  std::map<std::string, vault::ItemDigest> cards;
  std::optional<std::pair<std::string, vault::ItemDigest>> panel;
};

// The record of this window (a fresh one when the record was another window's).
ShownInbox& shown_in(const AppShell& shell) {
  static ShownInbox shown;
  if (shown.window.isNull() || shown.window.data() != shell.root()) {
    shown = ShownInbox{};
    shown.window = shell.root();
  }
  return shown;
}

// The index of the inbox card of the item `id` among the window's cards, or -1.
int inbox_card_index(const AppShell& shell, const std::string& id) {
  const QString wanted = QString::fromStdString(id);
  const QVariantList rows = shell.get("inbox_items").toList();
  for (int i = 0; i < rows.size(); ++i) {
    if (rows.at(i).toMap().value("item_id").toString() == wanted) return i;
  }
  return -1;
}

// The digest of the item the window shows for `id`: the panel's when it shows that id, else
// its card's while the card is on screen; nothing when neither is.
std::optional<vault::ItemDigest> shown_digest(const AppShell& shell, const std::string& id) {
  const ShownInbox& shown = shown_in(shell);
  if (shown.panel && shown.panel->first == id) return shown.panel->second;
  auto card = shown.cards.find(id);
  if (card == shown.cards.end() || inbox_card_index(shell, id) < 0) return std::nullopt;
  return card->second;
}

// The digests of the items whose cards are on screen, by id: the window's rows are read once.
std::map<std::string, vault::ItemDigest> card_digests(const AppShell& shell) {
  const ShownInbox& shown = shown_in(shell);
  std::map<std::string, vault::ItemDigest> out;
  const QVariantList rows = shell.get("inbox_items").toList();
  for (const QVariant& row : rows) {
    std::string id = row.toMap().value("item_id").toString().toStdString();
    if (auto card = shown.cards.find(id); card != shown.cards.end()) {
      out.emplace(std::move(id), card->second);
    }
  }
  return out;
}

void clear_selection_and_refresh(const AppShell& shell) {
  shown_in(shell).panel.reset();
  shell.set_inbox_selected_index(-1);
  shell.set_inbox_selected_id(QString());
  refresh_shell(shell);
}

QString q(const std::string& text) { return QString::fromStdString(text); }

// Compact JSON text for showing: a text that is not UTF-8 shows replacement characters instead
// of failing.
std::string shown_json(const json& value) {
  return value.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

// The member's text, or "" when it is missing or not a text.
std::string text_member(const json& object, std::string_view key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The text elements of a list, in order; other elements are skipped.
std::vector<std::string> text_elements(const json& list) {
  std::vector<std::string> texts;
  for (const json& element : list) {
    if (element.is_string()) texts.push_back(element.get<std::string>());
  }
  return texts;
}

// A narrative longer than this many bytes is cut (on a character boundary) and marked "...".
constexpr std::size_t kNarrativeBytes = 200;

// `text` as a line of its own after a blank one.
std::string after_break(std::string_view text) {
  std::string line = "\n";
  line += text;
  return line;
}

void category_lines(const json& categories, std::vector<std::string>& lines) {
  for (const json& category : categories) {
    if (!category.is_object()) continue;
    auto label = category.find("label");
    lines.push_back(after_break((label != category.end() && label->is_string()
                                     ? label->get<std::string>()
                                     : std::string("Category")) +
                                ":"));
    auto items = category.find("items");
    if (items == category.end() || !items->is_array()) continue;
    for (const std::string& item : text_elements(*items)) lines.push_back("  \u2022 " + item);
  }
}

void course_lines(const json& courses, std::vector<std::string>& lines) {
  lines.push_back(after_break(std::to_string(courses.size()) + " courses evaluated:"));
  for (const json& course : courses) {
    if (!course.is_object()) continue;
    lines.push_back("\n  " + text_member(course, "course_code") + " \u2014 " +
                    text_member(course, "course_title"));
    lines.push_back("  Strength: " + text_member(course, "strength"));
    const std::string why = text_member(course, "why");
    if (!why.empty()) lines.push_back("  " + why);
  }
}

void assertion_lines(const json& assertions, std::vector<std::string>& lines) {
  std::vector<const json*> narrated;
  for (const json& assertion : assertions) {
    if (assertion.is_object() && !text_member(assertion, "text").empty()) narrated.push_back(&assertion);
  }
  if (narrated.empty()) return;
  lines.push_back(after_break(std::to_string(narrated.size()) + " assertion(s) with narrative:"));
  for (const json* assertion : narrated) {
    std::string text = text_member(*assertion, "text");
    if (text.size() > kNarrativeBytes) text = utf8_prefix(text, kNarrativeBytes) + "...";
    lines.push_back("\n  " + text_member(*assertion, "course_code") + " \u2014 " + text);
  }
}

// Entries that have their own section, or are never shown.
bool has_own_section(std::string_view key) {
  return key == "org_id" || key == "courses" || key == "assertions" || key == "visage_ref" ||
         key == "categories" || key == "cip_codes";
}

std::string entry_value(const json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_array()) return join_texts(text_elements(value), ", ");
  return shown_json(value);
}

std::string object_content_text(const json& content) {
  std::vector<std::string> lines;
  if (auto it = content.find("org_id"); it != content.end() && it->is_string()) {
    lines.push_back("Organization: " + it->get<std::string>());
  }
  if (auto it = content.find("categories"); it != content.end() && it->is_array()) {
    category_lines(*it, lines);
  }
  if (auto it = content.find("cip_codes"); it != content.end() && it->is_array()) {
    const std::vector<std::string> codes = text_elements(*it);
    if (!codes.empty()) lines.push_back("\nCIP Codes: " + join_texts(codes, ", "));
  }
  if (auto it = content.find("courses"); it != content.end() && it->is_array()) {
    course_lines(*it, lines);
  }
  if (auto it = content.find("assertions"); it != content.end() && it->is_array()) {
    assertion_lines(*it, lines);
  }
  // Object keys iterate in byte order.
  for (const auto& [key, value] : content.items()) {
    if (has_own_section(key)) continue;
    std::string label = key;
    for (char& c : label) {
      if (c == '_') c = ' ';
    }
    lines.push_back(label + ": " + entry_value(value));
  }
  if (lines.empty()) return "(no content)";
  return join_texts(lines, "\n");
}

// The scanned item with this id, or nullptr.
const vault::InboxItem* find_item(const vault::InboxItems& items, const std::string& id) {
  for (const auto& item : items) {
    if (item->id == id) return item.get();
  }
  return nullptr;
}

}  // namespace

void note_inbox_cards(const AppShell& shell, const vault::InboxItems& items) {
  if (!shell.alive()) return;
  ShownInbox& shown = shown_in(shell);
  shown.cards.clear();
  for (const auto& item : items) shown.cards[item->id] = item->digest;
}

namespace {

// An item was not stored because its file is no longer what the window showed: the cards are
// rebuilt from the folder, and a panel open on the item shows what its file holds now (or closes
// when the item is gone), for the owner to look at again.
void show_again(const AppShell& shell, const std::string& id) {
  const bool panel_open = shell.get_inbox_selected_index() >= 0 &&
                          shell.get_inbox_selected_id() == QString::fromStdString(id);
  refresh_shell(shell);
  if (!panel_open || !shell.alive()) return;
  if (const int i = inbox_card_index(shell, id); i >= 0) {
    shell.set_inbox_selected_index(i);
    on_select_inbox_item(shell, i);
    return;
  }
  shell.set_inbox_selected_index(-1);
  show_inbox_detail(shell, {});
}

}  // namespace

std::string inbox_content_text(const json& content) {
  if (content.is_string()) return content.get<std::string>();
  if (content.is_object()) return object_content_text(content);
  return shown_json(content);
}

std::string inbox_detail_text(std::string_view text) {
  if (text.size() <= kInboxDetailMaxBytes) return std::string(text);
  std::string shown = utf8_prefix(text, kInboxDetailMaxBytes);
  const std::size_t more = scalar_count(text.substr(shown.size()));
  shown += "\n\n\u2026 " + std::to_string(more) + " more characters not shown";
  return shown;
}

void show_inbox_detail(const AppShell& shell, const InboxDetail& detail) {
  shown_in(shell).panel.reset();
  shell.set_inbox_selected_id(detail.id);
  shell.set_inbox_detail_title(detail.title);
  shell.set_inbox_detail_source(detail.source);
  shell.set_inbox_detail_kind(detail.kind);
  shell.set_inbox_detail_date(detail.date);
  shell.set_inbox_detail_tags(detail.tags);
  shell.set_inbox_detail_content(detail.content);
}

void on_select_inbox_item(const AppShell& shell, int index) {
  if (!shell.alive()) return;
  // Scanning also quarantines and reports what does not parse; a failed scan finds nothing.
  auto scanned = vault::scan_inbox();
  const vault::InboxItems items = scanned.ok() ? std::move(*scanned) : vault::InboxItems{};
  // The card that was clicked is the row at that index; its item is looked up by id, so a folder
  // that changed since the rows were made never puts another item behind the card.
  const QVariantList rows = shell.get("inbox_items").toList();
  const vault::InboxItem* item = nullptr;
  if (index >= 0 && index < rows.size()) {
    item = find_item(items, rows.at(index).toMap().value("item_id").toString().toStdString());
  }
  if (!item) {
    shown_in(shell).panel.reset();
    shell.set_inbox_selected_index(-1);
    shell.set_inbox_selected_id(QString());
    return;
  }
  show_inbox_detail(shell, {q(item->id), q(bounded_text(item->title, kRowTextChars)),
                           q(bounded_text(item->source_app, kRowTextChars)),
                           q(bounded_text(item->kind, kRowTextChars)),
                           q(date_prefix(item->published_at)), q(tag_line(item->tags)),
                           q(inbox_detail_text(inbox_content_text(item->content)))});
  shown_in(shell).panel.emplace(item->id, item->digest);
}

void on_accept_inbox_item(const AppShell& shell, const QString& id) {
  if (!shell.alive()) return;
  const std::string name = id.toStdString();
  bool changed = false;
  auto stored = vault::import_shown_inbox_item(name, shown_digest(shell, name), changed);
  if (!stored.ok()) {
    report("KW_INBOX_ACCEPT_WARNING", stored.error());
    if (changed) show_again(shell, name);
    return;
  }
  clear_selection_and_refresh(shell);
}

void on_accept_all_inbox(const AppShell& shell) {
  if (!shell.alive()) return;
  auto items = vault::scan_inbox();
  if (!items.ok()) {
    report("KW_INBOX_ACCEPT_ALL_WARNING", items.error());
    return;
  }
  // What the cards showed, taken once for the whole click: the panel does not count here.
  const std::map<std::string, vault::ItemDigest> cards = card_digests(shell);
  {
    // The log records every item's entries in one write, before the window shows it again.
    const vault::ActivityBatch batch;
    for (const auto& item : *items) {
      bool changed = false;  // such an item stays a card, refreshed below
      const auto card = cards.find(item->id);
      const std::optional<vault::ItemDigest> shown =
          card == cards.end() ? std::nullopt : std::optional<vault::ItemDigest>(card->second);
      auto stored = vault::import_shown_inbox_item(item->id, shown, changed);
      if (!stored.ok()) {
        report("KW_INBOX_ACCEPT_WARNING",
               "Failed to accept inbox item " + item->id + ": " + stored.error());
      }
    }
  }
  clear_selection_and_refresh(shell);
}

void on_reject_inbox_item(const AppShell& shell, const QString& id) {
  if (!shell.alive()) return;
  const std::string name = id.toStdString();
  // The id names a file: anything but one plain name is refused before a file is touched.
  bool changed = false;
  if (Status s = vault::delete_shown_inbox_item(name, shown_digest(shell, name), changed);
      !s.ok()) {
    report("KW_INBOX_REJECT_WARNING", s.error());
    if (changed) show_again(shell, name);
    return;
  }
  (void)vault::append_activity(vault::ActivityAction::MemoryStored,
                               vault::activity_detail::rejected_inbox_item(name));
  clear_selection_and_refresh(shell);
}

MemoryRow compose_row(const vault::Memory& memory) {
  MemoryRow row;
  row.icon = QString::fromUtf8(kind_icon(memory.kind).data(),
                               static_cast<qsizetype>(kind_icon(memory.kind).size()));
  row.item_id = q(memory.id);
  row.meta = QString::fromUtf8(vault::kind_name(memory.kind).data(),
                               static_cast<qsizetype>(vault::kind_name(memory.kind).size()));
  row.summary = q(bounded_text(shown_json(memory.content), kRowTextChars));
  row.tag_text = q(tag_line(memory.tags));
  row.title = q(bounded_text(memory.title, kRowTextChars));
  return row;
}

void on_compose_source_selected(const AppShell& shell, const QString& source) {
  if (!shell.alive()) return;
  std::vector<MemoryRow> rows;
  if (source != QStringLiteral("story")) {
    // Empty while the vault is locked; memories that cannot be read are left out.
    const vault::MemoryListing memories = vault::list_shared_memories();
    rows.reserve(memories.size());
    for (const vault::SharedMemory& memory : memories) rows.push_back(compose_row(*memory));
  }
  shell.set_compose_items(rows);
}

void on_send_message(const AppShell& shell) {
  if (!shell.alive()) return;
  shell.set_compose_to(QString());
  shell.set_compose_note(QString());
  shell.set_compose_selected_id(QString());
  shell.set_inbox_tab(QStringLiteral("outbound"));
}

}  // namespace kw::ui
