/*
 * Turns the feedback form into entries of a JSON list kept in the data folder, and renders that
 * list as the history text. on_submit_feedback trims and checks the typed texts, builds an entry
 * and hands it to append_entry, which reads the stored list, appends the entry and writes the
 * whole list back. read_feedback_list separates a missing file, which gives an empty list, from
 * one that cannot be read or is not a list. The history shows the empty text for both cases, while
 * a save refuses to touch a damaged file.
 */
#include "ui/app_shell/feedback_screen.h"

#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include <QString>

#include "common/files.h"
#include "common/log.h"
#include "common/strict_json.h"
#include "common/text.h"
#include "platform/paths.h"
#include "ui/app_shell/shell_helpers.h"

namespace kw::ui {
namespace {

namespace fs = std::filesystem;

constexpr char kFeedbackFile[] = "feedback.json";
constexpr char kNoFeedback[] = "No feedback yet. Be the first!";
constexpr char kBlankMessage[] = "Please enter your feedback.";
constexpr char kSaveFailed[] = "Save failed.";
constexpr char kSaveFailedDamaged[] = "Save failed: feedback.json is damaged and was left as it is.";
constexpr char kSaveFailedUnreadable[] = "Save failed: feedback.json cannot be read and was left as it is.";
constexpr std::string_view kLogTarget = "keepwell::ui::feedback";
constexpr char kSaved[] = "Feedback saved. Thank you!";

struct Category {
  const char* id;
  const char* label;
};

// Index order of the form's category list; entry 0 is also every unknown value.
constexpr Category kCategories[] = {{"general", "General"},
                                    {"bug", "Bug Report"},
                                    {"feature", "Feature Request"},
                                    {"usability", "Usability"},
                                    {"privacy", "Privacy Concern"}};

// Finds the label by a linear scan of kCategories. A non-text value, or an id not in the table
// such as "billing", falls back to "General", so every entry renders with some label.
const char* category_label(const json& category) {
  if (category.is_string()) {
    const auto& id = category.get_ref<const std::string&>();
    for (const Category& c : kCategories) {
      if (id == c.id) return c.label;
    }
  }
  return kCategories[0].label;
}

// Any non-text value, null included, gives an empty string, so rendering never fails on a field of
// the wrong type.
std::string text_or_empty(const json& value) {
  return value.is_string() ? value.get<std::string>() : std::string();
}

// The stored list, or why the stored file cannot be added to.
struct StoredList {
  // None goes with a present list. Unreadable and NotAList go with an empty list and a cause,
  // which is an error message or "not a JSON list".
  enum class Damage { None, Unreadable, NotAList };
  std::optional<json> list;
  Damage damage = Damage::None;
  std::string cause;
};

// The stored list: an empty list when the file does not exist; when it exists but cannot be
// read or does not hold a JSON list, what is wrong with it.
StoredList read_feedback_list(const fs::path& file) {
  using Damage = StoredList::Damage;
  std::error_code ec;
  // symlink_status examines a link itself rather than following it. Only an error other than "no
  // such file" counts as unreadable.
  const fs::file_status status = fs::symlink_status(file, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) {
    return {std::nullopt, Damage::Unreadable, ec.message()};
  }
  // A missing file is an empty list, so the first save creates the file holding one entry.
  if (status.type() == fs::file_type::not_found) return {json::array(), Damage::None, {}};
  auto text = read_file(file);
  if (!text.ok()) return {std::nullopt, Damage::Unreadable, text.error()};
  auto doc = parse_strict(*text);
  // A parse failure and valid JSON that is not an array, such as {}, are both reported as
  // NotAList.
  if (!doc.ok()) return {std::nullopt, Damage::NotAList, doc.error()};
  if (!doc->is_array()) return {std::nullopt, Damage::NotAList, "not a JSON list"};
  return {std::move(*doc), Damage::None, {}};
}

// For {"category":"bug","created_at":"T","message":"Crash"} this gives "Bug Report  |
// T\n\nCrash". The Contact line is added only for a non-blank text contact.
std::string render_entry(const json& entry) {
  std::string out = category_label(field_or_null(entry, "category"));
  out += "  |  ";
  out += text_or_empty(field_or_null(entry, "created_at"));
  out += "\n\n";
  out += text_or_empty(field_or_null(entry, "message"));
  const json contact = field_or_null(entry, "contact");
  if (contact.is_string() && !is_blank(contact.get_ref<const std::string&>())) {
    out += "\n\nContact: " + contact.get<std::string>();
  }
  return out;
}

void show_status(const AppShell& shell, const char* text, bool error) {
  shell.set_feedback_status(QString::fromUtf8(text));
  shell.set_feedback_status_error(error);
}

// Appends the entry and writes the whole list back; the status text of a failure. A stored file
// that cannot be added to is left exactly as it is, with a warning in the log that says why.
std::optional<const char*> append_entry(const fs::path& data_dir, json entry) {
  const fs::path file = data_dir / kFeedbackFile;
  StoredList stored = read_feedback_list(file);
  // The file is left untouched. Unreadable selects the unreadable message, and NotAList selects
  // the damaged one.
  if (!stored.list) {
    const bool unreadable = stored.damage == StoredList::Damage::Unreadable;
    log::warn(kLogTarget,
              unreadable ? "Feedback not saved: the feedback file cannot be read; it was left as it is"
                         : "Feedback not saved: the feedback file is damaged; it was left as it is",
              {{"path", file.string()}, {"error", stored.cause}});
    return unreadable ? kSaveFailedUnreadable : kSaveFailedDamaged;
  }
  json& list = *stored.list;
  // Appending at the end keeps the file oldest first, which feedback_history_text relies on when
  // it walks backwards.
  list.push_back(std::move(entry));
  std::string text;
  try {
    text = to_pretty(list);
  } catch (const json::exception&) {
    return kSaveFailed;
  }
  // The folder is created before the write, since a missing file may also mean a missing folder.
  if (!create_dirs_private(data_dir).ok()) return kSaveFailed;
  if (!write_file_atomic(file, text).ok()) return kSaveFailed;
  return std::nullopt;
}

}  // namespace

const char* feedback_category_id(int index) {
  // For example, 3 gives "usability", while 0, -1 and 7 all give "general".
  if (index >= 1 && index < static_cast<int>(std::size(kCategories))) {
    return kCategories[index].id;
  }
  return kCategories[0].id;
}

std::string feedback_history_text(const fs::path& data_dir) {
  const StoredList stored = read_feedback_list(data_dir / kFeedbackFile);
  const std::optional<json>& list = stored.list;
  if (!list || list->empty()) return kNoFeedback;
  std::string out;
  const std::string separator = "\n\n" + std::string(40, '-') + "\n\n";
  // The walk runs from the back so that the newest entry comes first. The separator goes before
  // every entry except the first one shown.
  for (auto it = list->rbegin(); it != list->rend(); ++it) {
    if (it != list->rbegin()) out += separator;
    out += render_entry(*it);
  }
  return out;
}

void on_submit_feedback(const AppShell& shell, const Clock& clock) {
  if (!shell.alive()) return;
  // typed is kept as a named string because trim_white_space returns a view into it.
  const std::string typed = shell.get_feedback_message().toStdString();
  const std::string_view message = trim_white_space(typed);
  if (message.empty()) {
    show_status(shell, kBlankMessage, true);
    return;
  }
  const std::string typed_contact = shell.get_feedback_contact().toStdString();
  const std::string_view contact = trim_white_space(typed_contact);

  // Keys in alphabetical order, as the file keeps them.
  json entry = json::object();
  entry["category"] = feedback_category_id(shell.get_feedback_category());
  // A blank contact is stored as null rather than as an empty string.
  entry["contact"] = contact.empty() ? json(nullptr) : json(std::string(contact));
  entry["created_at"] = rfc3339_utc(clock ? clock() : now_utc());
  entry["message"] = std::string(message);

  const fs::path data_dir = platform::data_dir();
  // On failure the form keeps what was typed, and only the status shows the error.
  if (const auto failed = append_entry(data_dir, std::move(entry))) {
    show_status(shell, *failed, true);
    return;
  }
  // After a save the form is reset to category index 0 ("general"). The history is then read back
  // from the file, so it shows what was actually stored.
  shell.set_feedback_message(QString());
  shell.set_feedback_contact(QString());
  shell.set_feedback_category(0);
  show_status(shell, kSaved, false);
  shell.set_feedback_history(QString::fromStdString(feedback_history_text(data_dir)));
}

}  // namespace kw::ui
