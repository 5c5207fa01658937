#pragma once
// The memory detail overlay's handlers: opening a memory (header, edit form and one content
// view chosen by its kind and the shape of its content), saving the edit form, arming the
// deletion and closing. The confirmed deletion itself is on_delete_memory (memory_delete.h).
// The handlers hold only the window's weak handle and never run the full refresh. What the
// owner was shown is what is saved or deleted: a memory whose file changed since the overlay
// showed it is shown again instead.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "common/strict_json.h"
#include "common/time.h"
#include "ui/app_shell/app_shell.h"
#include "ui/app_shell/rows.h"
#include "vault/memory_store.h"

namespace kw::ui {

// Fixed English texts of the overlay.
inline constexpr char kDetailNotFoundTitle[] = "Memory not found";
inline constexpr char kDetailNotFoundText[] = "This memory could not be loaded.";
inline constexpr char kDetailNotFoundIcon[] = "❓";
inline constexpr char kDetailSaved[] = "Saved.";
inline constexpr char kDetailSaveFailed[] = "Save failed: ";
inline constexpr char kDetailLoadError[] = "Load error: ";
inline constexpr char kDetailChanged[] =
    "This memory changed since you opened it; nothing was saved or deleted.";

// The pure parts, kept apart from the controller's shared helpers of the same kind.
namespace memory_detail {

// What the "Content" card shows for one memory: the body (`view`) and the values its body
// reads. Everything not filled by the chosen view stays empty.
struct DetailContent {
  QString view;  // "snapshot", "achievement", "reflection", "fields", "text" or "json"
  std::vector<SnapshotRow> scores;
  std::vector<DetailFieldRow> fields;
  std::vector<AchievementRow> courses;
  std::vector<DetailFieldRow> reflection_fields;
  QString narrative;
  QString visage_ref;
  QString org_id;
  QString text;
  QString json_text;
  bool operator==(const DetailContent&) const = default;
};

// Chooses the content view for a memory of `kind` holding `content`.
DetailContent detail_content_for(vault::MemoryKind kind, const json& content);

// The label shown for a content key: "_" becomes a space and the first character is
// upper-cased ("match_score" -> "Match score").
QString caption_of_key(std::string_view key);
// A course title or assertion on one line: each literal backslash-n becomes a space, double
// spaces are halved in one pass and white space is trimmed from both ends.
std::string flatten_text(std::string_view text);
// A snapshot number as a whole percent: at most 1 is a fraction (times 100), above 1 is
// capped at 100; truncated toward zero, clamped to the 32-bit range before converting.
int snapshot_score(double x);
// A course score as a percent text: above 1 taken as it is, else times 100; rounded to a
// whole number (an exact half to the even neighbour) and followed by "%".
QString course_percent(double x);
// The overlay's kind icon.
QString detail_icon_for(vault::MemoryKind kind);
// The description the edit form shows for a content: its "description" when it is an object
// holding a text there, the content itself when it is a text, else empty.
std::string edit_description_of(const json& content);
// The content after saving `typed` as its description. A description that the form did not
// show (content that is no text and no object with a text "description") is replaced only
// when the owner typed something into the empty field.
json content_with_description(const json& content, const std::string& typed);

}  // namespace memory_detail

// Handlers of the root callbacks open_memory, save_memory_detail, ask_delete_memory and
// close_memory_detail. Each does nothing once the window is gone.
void on_open_memory(const AppShell& shell, const QString& memory_id);
void on_save_memory_detail(const AppShell& shell, const Clock& clock = system_clock());
void on_ask_delete_memory(const AppShell& shell);
void on_close_memory_detail(const AppShell& shell);

// Save and Delete act on a memory only while its file holds the bytes the overlay shows it from.
// This is the digest of those bytes (as on_open_memory read them, or as the last Save wrote
// them) while the overlay of this window shows memory `id`; nothing otherwise.
std::optional<vault::MemoryDigest> shown_memory_digest(const AppShell& shell,
                                                       const std::string& id);
// For a Save or Delete that found the file changed: shows memory `id` as its file holds it now
// (or as not found), with kDetailChanged as the status, and rebuilds the memory list.
void show_memory_again(const AppShell& shell, const QString& id);

}  // namespace kw::ui
