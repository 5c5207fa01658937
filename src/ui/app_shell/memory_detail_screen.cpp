#include "ui/app_shell/memory_detail_screen.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <utility>

#include <QPointer>
#include <QStringList>

#include "i18n/i18n.h"
#include "common/text.h"
#include "ui/app_shell/shell_helpers.h"
#include "ui/app_shell/store_views.h"

namespace kw::ui {
namespace memory_detail {
namespace {

QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A content text as the overlay shows it: cut (and marked "…") past kDetailContentChars, so that
// a sender's megabyte description is never laid out whole. The stored content stays whole.
QString shown(std::string_view text) { return q(bounded_text(text, kDetailContentChars)); }

// Keys of the kind field view shown first, in this order; the rest follow in key order.
const std::vector<std::string_view>* leading_keys(vault::MemoryKind kind) {
  static const std::vector<std::string_view> evidence = {"title",       "issuer",        "date",
                                                         "description", "document_type", "url"};
  static const std::vector<std::string_view> aspiration = {"goal",     "target",      "timeline",
                                                           "progress", "description", "status"};
  static const std::vector<std::string_view> connection = {
      "organization", "pathway", "relationship", "start_date", "end_date", "description", "url"};
  switch (kind) {
    case vault::MemoryKind::Evidence: return &evidence;
    case vault::MemoryKind::Aspiration: return &aspiration;
    case vault::MemoryKind::Connection: return &connection;
    default: return nullptr;
  }
}

// Content the kind views do not take: a text, an object of text fields, or indented JSON.
DetailContent generic_view(const json& content) {
  DetailContent out;
  if (content.is_string()) {
    out.view = "text";
    out.text = shown(content.get_ref<const std::string&>());
    return out;
  }
  if (content.is_object()) {
    for (const auto& [key, value] : content.items()) {
      if (value.is_string() && !is_blank(value.get_ref<const std::string&>())) {
        out.fields.push_back({caption_of_key(key), shown(value.get_ref<const std::string&>())});
      }
    }
    if (!out.fields.empty()) {
      out.view = "fields";
      return out;
    }
  }
  out.view = "json";
  out.json_text = shown(to_pretty(content));
  return out;
}

DetailContent snapshot_view(const json& content) {
  DetailContent out;
  for (const auto& [key, value] : content.items()) {
    if (key == "visage_ref" || key == "org_id") continue;
    if (value.is_number()) {
      out.scores.push_back({caption_of_key(key), snapshot_score(value.get<double>())});
    } else if (value.is_string()) {
      out.fields.push_back({caption_of_key(key), shown(value.get_ref<const std::string&>())});
    }
  }
  out.view = "snapshot";
  return out;
}

// The value under `first` when that key exists, else under `second` (null when neither).
const json& first_present(const json& object, const char* first, const char* second) {
  static const json null_value;
  if (auto it = object.find(first); it != object.end()) return *it;
  if (auto it = object.find(second); it != object.end()) return *it;
  return null_value;
}

DetailContent achievement_view(const json& content) {
  DetailContent out;
  if (auto it = content.find("visage_ref"); it != content.end() && it->is_string()) {
    out.visage_ref = q(it->get_ref<const std::string&>());
  }
  if (auto it = content.find("org_id"); it != content.end() && it->is_string()) {
    out.org_id = q(it->get_ref<const std::string&>());
  }
  std::map<std::string, std::string> assertions;
  if (auto it = content.find("assertions"); it != content.end() && it->is_array()) {
    for (const json& element : *it) {
      if (!element.is_object()) continue;
      auto code = element.find("course_code");
      if (code == element.end() || !code->is_string() || code->get_ref<const std::string&>().empty()) continue;
      auto text = element.find("text");
      assertions[code->get<std::string>()] =
          (text != element.end() && text->is_string()) ? flatten_text(text->get_ref<const std::string&>()) : "";
    }
  }
  if (auto it = content.find("courses"); it != content.end() && it->is_array()) {
    static const json empty_object = json::object();
    for (const json& element : *it) {
      const json& course = element.is_object() ? element : empty_object;
      AchievementRow row;
      auto code = course.find("course_code");
      const std::string code_text =
          (code != course.end() && code->is_string()) ? code->get<std::string>() : "—";
      row.code = q(code_text);
      const json& title = first_present(course, "title", "course_title");
      row.title = title.is_string() ? shown(flatten_text(title.get_ref<const std::string&>())) : QString();
      const json& score = first_present(course, "match_score", "score");
      if (score.is_number()) row.score = course_percent(score.get<double>());
      if (auto a = assertions.find(code_text); a != assertions.end()) row.assertion = shown(a->second);
      out.courses.push_back(std::move(row));
    }
  }
  out.view = "achievement";
  return out;
}

DetailContent reflection_view(const json& content) {
  DetailContent out;
  out.view = "reflection";
  if (content.is_string()) {
    out.narrative = shown(content.get_ref<const std::string&>());
    return out;
  }
  const json& narrative = first_present(content, "text", "narrative");
  if (narrative.is_string()) out.narrative = shown(narrative.get_ref<const std::string&>());
  for (const auto& [key, value] : content.items()) {
    if (key == "text" || key == "narrative" || !value.is_string()) continue;
    out.reflection_fields.push_back({caption_of_key(key), shown(value.get_ref<const std::string&>())});
  }
  return out;
}

// One row of the kind field view, or none.
bool field_row(const std::string& key, const json& value, std::vector<DetailFieldRow>& rows) {
  if (value.is_number()) {
    rows.push_back({caption_of_key(key), q(value.dump())});
    return true;
  }
  if (value.is_string() && !is_blank(value.get_ref<const std::string&>())) {
    rows.push_back({caption_of_key(key), shown(value.get_ref<const std::string&>())});
    return true;
  }
  return false;
}

DetailContent kind_field_view(const json& content, const std::vector<std::string_view>& leading) {
  DetailContent out;
  for (std::string_view key : leading) {
    if (auto it = content.find(std::string(key)); it != content.end()) field_row(std::string(key), *it, out.fields);
  }
  for (const auto& [key, value] : content.items()) {
    bool listed = false;
    for (std::string_view k : leading) listed = listed || k == key;
    if (!listed) field_row(key, value, out.fields);
  }
  out.view = "fields";
  return out;
}

}  // namespace

QString caption_of_key(std::string_view key) {
  QString caption = q(key);
  caption.replace(QLatin1Char('_'), QLatin1Char(' '));
  if (caption.isEmpty()) return caption;
  const qsizetype first = (caption.size() > 1 && caption.at(0).isHighSurrogate() && caption.at(1).isLowSurrogate()) ? 2 : 1;
  return caption.left(first).toUpper() + caption.mid(first);
}

std::string flatten_text(std::string_view text) {
  std::string spaced;
  spaced.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      spaced.push_back(' ');
      ++i;
    } else {
      spaced.push_back(text[i]);
    }
  }
  std::string halved;
  halved.reserve(spaced.size());
  for (std::size_t i = 0; i < spaced.size(); ++i) {
    halved.push_back(spaced[i]);
    if (spaced[i] == ' ' && i + 1 < spaced.size() && spaced[i + 1] == ' ') ++i;
  }
  return std::string(kw::trim_white_space(halved));
}

int snapshot_score(double x) {
  if (std::isnan(x)) return 0;
  double scaled = x <= 1.0 ? x * 100.0 : std::min(x, 100.0);
  scaled = std::trunc(scaled);
  constexpr double lo = static_cast<double>(std::numeric_limits<std::int32_t>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<std::int32_t>::max());
  if (scaled <= lo) return std::numeric_limits<std::int32_t>::min();
  if (scaled >= hi) return std::numeric_limits<std::int32_t>::max();
  return static_cast<int>(scaled);
}

QString course_percent(double x) {
  if (!std::isfinite(x)) return QString();
  const double p = x > 1.0 ? x : x * 100.0;
  // nearbyint rounds in the default mode, to nearest with ties to even; + 0.0 turns -0 into 0.
  const double whole = std::nearbyint(p) + 0.0;
  // Whole already, so the text is exact; a finite double has at most 309 integer digits.
  char buffer[320];
  std::snprintf(buffer, sizeof buffer, "%.0f%%", whole);
  return q(buffer);
}

QString detail_icon_for(vault::MemoryKind kind) {
  switch (kind) {
    case vault::MemoryKind::Achievement: return QStringLiteral("🏆");
    case vault::MemoryKind::Evidence: return QStringLiteral("📄");
    case vault::MemoryKind::Reflection: return QStringLiteral("💭");
    case vault::MemoryKind::Aspiration: return QStringLiteral("🎯");
    case vault::MemoryKind::Snapshot: return QStringLiteral("📸");
    case vault::MemoryKind::Connection: return QStringLiteral("🔗");
  }
  return QString();
}

std::string edit_description_of(const json& content) {
  if (content.is_object()) {
    auto it = content.find("description");
    if (it != content.end() && it->is_string()) return it->get<std::string>();
    return {};
  }
  if (content.is_string()) return content.get<std::string>();
  return {};
}

json content_with_description(const json& content, const std::string& typed) {
  bool shown = content.is_string();
  if (content.is_object()) {
    auto it = content.find("description");
    shown = it != content.end() && it->is_string();
  }
  // The form showed an empty field for this content: an empty field means no edit.
  if (!shown && typed.empty()) return content;
  if (content.is_object()) {
    json updated = content;
    updated["description"] = typed;
    return updated;
  }
  return json{{"description", typed}};
}

DetailContent detail_content_for(vault::MemoryKind kind, const json& content) {
  switch (kind) {
    case vault::MemoryKind::Snapshot:
      if (content.is_object()) return snapshot_view(content);
      break;
    case vault::MemoryKind::Achievement:
      if (content.is_object()) return achievement_view(content);
      break;
    case vault::MemoryKind::Reflection:
      if (content.is_object() || content.is_string()) return reflection_view(content);
      break;
    case vault::MemoryKind::Evidence:
    case vault::MemoryKind::Aspiration:
    case vault::MemoryKind::Connection:
      if (content.is_object()) return kind_field_view(content, *leading_keys(kind));
      break;
  }
  return generic_view(content);
}

}  // namespace memory_detail

namespace {

using namespace memory_detail;

std::string trimmed(const QString& text) {
  return std::string(kw::trim_white_space(text.toStdString()));
}

// The line that stands, at the end of the tags field, for `count` tags the field leaves out:
// ", … " and the translated "(+N more)".
QString hidden_tags_line(std::string_view more) {
  return q(std::string(", \u2026 ") + std::string(more));
}

// That line in the language in force and in each language the window offers: a form shown
// before a change of language still ends in the line it was shown with.
std::vector<QString> hidden_tags_lines(std::size_t count) {
  const std::vector<i18n::Placeholder> pairs = {{"count", std::to_string(count)}};
  std::vector<QString> lines = {hidden_tags_line(i18n::format_tr("ui.tags.more", pairs))};
  const i18n::I18nTable& table = i18n::i18n_table();
  for (std::string_view locale : i18n::kSupportedLocales) {
    const auto texts = table.find(locale);
    if (texts == table.end()) continue;
    const auto more = texts->second.find("ui.tags.more");
    if (more == texts->second.end()) continue;
    lines.push_back(hidden_tags_line(i18n::fill_placeholders(more->second, pairs)));
  }
  return lines;
}

// What the edit form shows for a memory. A stored text longer than the window is given is
// shown cut (marked so), and a cut field that the owner leaves as it was shown is saved as
// stored, so an edit of one field never shortens another.
struct EditForm {
  QString title, source, tags, description;
  bool title_cut = false, source_cut = false, tags_cut = false, description_cut = false;
  // Tags past those shown. A line after the shown ones (`tags_head`) stands for them: an edit
  // that keeps that line keeps those tags.
  std::vector<std::string> hidden_tags;
  QString tags_head;
};

EditForm edit_form_of(const vault::Memory& m) {
  EditForm form;
  const std::string title = bounded_text(m.title, kDetailTextChars);
  form.title = q(title);
  form.title_cut = title.size() != m.title.size();
  const std::string source = bounded_text(m.source, kDetailTextChars);
  form.source = q(source);
  form.source_cut = source.size() != m.source.size();
  const std::string stored_description = edit_description_of(m.content);
  const std::string description = bounded_text(stored_description, kEditDescriptionChars);
  form.description = q(description);
  form.description_cut = description.size() != stored_description.size();
  const ShownTags shown = bounded_tags(m.tags, m.tags.size(), kDetailTextChars);
  form.tags_head = q(join_texts(shown.tags, ", "));
  form.tags = form.tags_head;
  form.tags_cut = shown.more > 0 || (!shown.tags.empty() && shown.tags.front() != m.tags.front());
  if (shown.more > 0) {
    form.hidden_tags.assign(m.tags.end() - static_cast<std::ptrdiff_t>(shown.more), m.tags.end());
    form.tags += hidden_tags_lines(shown.more).front();
  }
  return form;
}

// The tag chips of the overlay. The chips share the row equally, so past a dozen none can be
// read: up to twelve tags each have a chip; more give the first three and a chip saying, in the
// window's language, how many more there are. Four chips leave that last one room for the count
// of the most tags a memory can hold, in every language.
QStringList tag_chips(const std::vector<std::string>& tags) {
  constexpr std::size_t kAllChips = 12;
  constexpr std::size_t kChipsBeforeMore = 3;
  const ShownTags shown = tags.size() <= kAllChips
                              ? ShownTags{tags, 0}
                              : bounded_tags(tags, kChipsBeforeMore, kDetailTextChars);
  QStringList chips;
  for (const std::string& tag : shown.tags) chips.push_back(q(bounded_text(tag, kRowTextChars)));
  if (shown.more > 0) {
    chips.push_back(q(i18n::format_tr("ui.tags.more", {{"count", std::to_string(shown.more)}})));
  }
  return chips;
}

// A form field the owner left as it was shown, when what it showed was cut.
bool kept_cut(bool cut, const QString& shown, const QString& form) { return cut && form == shown; }

// The tags after saving the form's tags field.
std::vector<std::string> saved_tags(const std::vector<std::string>& stored, const EditForm& shown,
                                    const QString& form) {
  if (kept_cut(shown.tags_cut, shown.tags, form)) return stored;
  if (shown.hidden_tags.empty()) return split_comma_list(form.toStdString());
  for (const QString& line : hidden_tags_lines(shown.hidden_tags.size())) {
    if (form == shown.tags_head + line) return stored;  // as shown before a change of language
    if (!form.endsWith(line)) continue;
    std::vector<std::string> tags = split_comma_list(form.chopped(line.size()).toStdString());
    tags.insert(tags.end(), shown.hidden_tags.begin(), shown.hidden_tags.end());
    return tags;
  }
  return split_comma_list(form.toStdString());
}

// Puts a content view on the window, every part of it (the unused ones empty).
void apply_content(const AppShell& shell, const DetailContent& c) {
  shell.set_detail_scores(c.scores);
  shell.set_detail_courses(c.courses);
  shell.set_detail_fields(c.fields);
  shell.set_detail_reflection_fields(c.reflection_fields);
  shell.set_detail_narrative(c.narrative);
  shell.set_detail_visage_ref(c.visage_ref);
  shell.set_detail_org_id(c.org_id);
  shell.set_detail_text(c.text);
  shell.set_detail_json(c.json_text);
  shell.set_detail_view(c.view);
}

void reset_status(const AppShell& shell) {
  shell.set_detail_status_visible(false);
  shell.set_detail_status(QString());
  shell.set_detail_confirm_delete(false);
}

// A memory that cannot be loaded: nothing of the memory shown before may stay on screen, and
// with detail_id empty Save and Delete do nothing.
void show_not_found(const AppShell& shell) {
  shell.set_detail_id(QString());
  shell.set_detail_title(QString::fromUtf8(kDetailNotFoundTitle));
  shell.set_detail_kind_label(QString());
  shell.set_detail_source(QString());
  shell.set_detail_icon(QString::fromUtf8(kDetailNotFoundIcon));
  shell.set_detail_created(QString());
  shell.set_detail_updated(QString());
  shell.set_detail_tags({});
  shell.set_detail_kind(QString());
  shell.set_edit_title(QString());
  shell.set_edit_source(QString());
  shell.set_edit_tags(QString());
  shell.set_edit_description(QString());
  reset_status(shell);
  DetailContent c;
  c.view = "text";
  c.text = QString::fromUtf8(kDetailNotFoundText);
  apply_content(shell, c);
  shell.set_detail_open(true);
}

// The memory the overlay of one window shows, and the digest of the file bytes it was shown
// from. Kept for that window only.
struct ShownMemory {
  QPointer<QObject> window;
  std::string id;
  vault::MemoryDigest digest{};
};

ShownMemory& shown_memory() {
  static ShownMemory shown;
  return shown;
}

// The translated kind name.
QString kind_label(vault::MemoryKind kind) {
  switch (kind) {
    case vault::MemoryKind::Achievement: return q(i18n::tr("ui.kind.achievement"));
    case vault::MemoryKind::Evidence: return q(i18n::tr("ui.kind.evidence"));
    case vault::MemoryKind::Reflection: return q(i18n::tr("ui.kind.reflection"));
    case vault::MemoryKind::Aspiration: return q(i18n::tr("ui.kind.aspiration"));
    case vault::MemoryKind::Snapshot: return q(i18n::tr("ui.kind.snapshot"));
    case vault::MemoryKind::Connection: return q(i18n::tr("ui.kind.connection"));
  }
  return QString();
}

}  // namespace

void on_open_memory(const AppShell& shell, const QString& memory_id) {
  if (!shell.alive()) return;
  vault::MemoryDigest digest{};
  auto loaded = vault::load_memory(memory_id.toStdString(), &digest);
  if (!loaded.ok()) {
    shown_memory() = ShownMemory{};
    show_not_found(shell);
    return;
  }
  const vault::Memory& m = *loaded;
  shown_memory() = ShownMemory{shell.root(), m.id, digest};
  const QString kind_id = q(std::string(vault::kind_name(m.kind)));
  shell.set_detail_id(q(m.id));
  const EditForm form = edit_form_of(m);
  shell.set_detail_title(form.title);
  shell.set_detail_kind_label(kind_label(m.kind));
  shell.set_detail_source(form.source);
  shell.set_detail_icon(detail_icon_for(m.kind));
  shell.set_detail_created(q(date_prefix(m.created_at)));
  shell.set_detail_updated(q(date_prefix(m.updated_at)));
  shell.set_detail_tags(tag_chips(m.tags));
  shell.set_edit_title(form.title);
  shell.set_detail_kind(kind_id);
  shell.set_edit_source(form.source);
  shell.set_edit_tags(form.tags);
  shell.set_edit_description(form.description);
  reset_status(shell);
  apply_content(shell, detail_content_for(m.kind, m.content));
  shell.set_detail_open(true);
}

void on_save_memory_detail(const AppShell& shell, const Clock& clock) {
  if (!shell.alive()) return;
  const std::string id = shell.get_detail_id().toStdString();
  if (id.empty()) return;
  vault::MemoryDigest now{};
  auto loaded = vault::load_memory(id, &now);
  if (!loaded.ok()) {
    shell.set_detail_status(QString::fromUtf8(kDetailLoadError) + q(loaded.error()));
    shell.set_detail_status_visible(true);
    return;
  }
  // The form's edits apply to the memory the owner was shown, never to one that took its file's
  // place since (a save elsewhere, a file renamed into this name).
  if (shown_memory_digest(shell, id) != now) {
    show_memory_again(shell, q(id));
    return;
  }
  vault::Memory m = std::move(*loaded);
  const EditForm shown = edit_form_of(m);
  if (const QString title = shell.get_edit_title(); !kept_cut(shown.title_cut, shown.title, title)) {
    m.title = trimmed(title);
  }
  if (const QString source = shell.get_edit_source();
      !kept_cut(shown.source_cut, shown.source, source)) {
    m.source = trimmed(source);
    if (m.source.empty()) m.source = "manual";
  }
  m.tags = saved_tags(m.tags, shown, shell.get_edit_tags());
  if (const QString description = shell.get_edit_description();
      !kept_cut(shown.description_cut, shown.description, description)) {
    m.content = content_with_description(m.content, description.toStdString());
  }
  m.updated_at = rfc3339_utc(clock ? clock() : now_utc());
  vault::MemoryDigest written{};
  Status saved = vault::save_memory(m, &written);
  if (!saved.ok()) {
    shell.set_detail_status(QString::fromUtf8(kDetailSaveFailed) + q(saved.error()));
    shell.set_detail_status_visible(true);
    return;
  }
  shown_memory().digest = written;
  shell.set_detail_title(q(bounded_text(m.title, kDetailTextChars)));
  shell.set_detail_updated(q(date_prefix(m.updated_at)));
  shell.set_detail_status(QString::fromUtf8(kDetailSaved));
  shell.set_detail_status_visible(true);
}

std::optional<vault::MemoryDigest> shown_memory_digest(const AppShell& shell,
                                                       const std::string& id) {
  const ShownMemory& shown = shown_memory();
  if (shown.window.isNull() || shown.window.data() != shell.root() || shown.id != id) {
    return std::nullopt;
  }
  return shown.digest;
}

void show_memory_again(const AppShell& shell, const QString& id) {
  if (!shell.alive()) return;
  on_open_memory(shell, id);
  shell.set_detail_status(QString::fromUtf8(kDetailChanged));
  shell.set_detail_status_visible(true);
  apply_memory_list_view(shell);
}

void on_ask_delete_memory(const AppShell& shell) {
  if (!shell.alive()) return;
  shell.set_detail_confirm_delete(true);
}

void on_close_memory_detail(const AppShell& shell) {
  if (!shell.alive()) return;
  shell.set_detail_open(false);
  shell.set_detail_confirm_delete(false);
  shell.set_detail_status_visible(false);
}

}  // namespace kw::ui
