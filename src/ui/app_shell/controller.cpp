/*
 * Drives the root window from the vault's stores: it writes every translated text, derives
 * counters, lists and status lines from one read of each store, and connects each window callback
 * to its handler. apply_shell_texts writes all texts and resets the data-bearing properties to
 * empty or zero. refresh_shell_full then reads each store once and fills those properties again,
 * so show_start_state calls the first and, only when the vault is unlocked, the second.
 * install_controller hands refresh_shell_full and several view builders to the other screens,
 * which call them later. register_shell_callbacks connects each callback through connect, which
 * runs the handler under the panic guard and skips it once the window is gone.
 */
#include "ui/app_shell/controller.h"

#include <array>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QStringList>
#include <QWindow>

#include "common/text.h"
#include "decision/fault.h"
#include "decision/panic.h"
#include "i18n/i18n.h"
#include "i18n/locale_change.h"
#include "ui/app_shell/activity_clear.h"
#include "ui/app_shell/exchange_packages.h"
#include "ui/app_shell/feedback_screen.h"
#include "ui/app_shell/guided_tour.h"
#include "ui/app_shell/inbox_screen.h"
#include "ui/app_shell/memories_screen.h"
#include "ui/app_shell/memory_delete.h"
#include "ui/app_shell/memory_detail_screen.h"
#include "ui/app_shell/memory_rows.h"
#include "ui/app_shell/record_screen.h"
#include "ui/app_shell/refresh.h"
#include "ui/app_shell/remove_me_screen.h"
#include "ui/app_shell/sharing_rows.h"
#include "ui/app_shell/sharing_toggle.h"
#include "ui/app_shell/shell_helpers.h"
#include "ui/app_shell/store_views.h"
#include "ui/app_shell/vault_handlers.h"
#include "ui/app_shell/vault_panel.h"
#include "vault/activity_log.h"
#include "vault/data_files.h"
#include "vault/inbox.h"
#include "vault/memory_cache.h"
#include "vault/memory_store.h"
#include "vault/profile.h"
#include "vault/session_key.h"
#include "vault/sharing.h"

namespace kw::ui {
namespace {

using i18n::format_tr;
using i18n::tr;

// Converts a std::string to a QString, reading its bytes as UTF-8; texts from tr, format_tr and
// the stores go through it on their way to a property.
QString q(const std::string& s) { return QString::fromStdString(s); }

// ---- Fixed tables ------------------------------------------------------------------------

struct ActivityLook {
  const char* label;
  const char* icon;
};

// Gives each activity action its row label and icon; a value outside the listed cases falls out of
// the switch and gets an empty label and icon.
ActivityLook activity_look(vault::ActivityAction action) {
  using A = vault::ActivityAction;
  switch (action) {
    case A::VaultCreated: return {"Vault Created", "🏰"};
    case A::VaultUnlocked: return {"Vault Unlocked", "🔓"};
    case A::VaultLocked: return {"Vault Locked", "🔒"};
    case A::VaultDestroyed: return {"Vault Destroyed", "💥"};
    case A::MemoryStored: return {"Memory Stored", "📥"};
    case A::MemoryRead: return {"Memory Read", "📖"};
    case A::MemoryDeleted: return {"Memory Deleted", "🗑"};
    case A::ProfileUpdated: return {"Profile Updated", "👤"};
  }
  return {"", ""};
}

// One row of the removal page: the icon and label shown, and the memory kind whose count goes
// beside them.
struct RemovalKind {
  const char* label;
  const char* icon;
  vault::MemoryKind kind;
};

// The order here must match the numeric values of vault::MemoryKind, because artifact_type indexes
// this table by the kind cast to size_t, while the removal page lists the rows in this same order.
constexpr std::array<RemovalKind, 6> kRemovalKinds = {{
    {"Achievement", "🏆", vault::MemoryKind::Achievement},
    {"Evidence", "📎", vault::MemoryKind::Evidence},
    {"Reflection", "💭", vault::MemoryKind::Reflection},
    {"Aspiration", "🎯", vault::MemoryKind::Aspiration},
    {"Snapshot", "🪞", vault::MemoryKind::Snapshot},
    {"Connection", "🔗", vault::MemoryKind::Connection},
}};

// Label of a kind, found by using the kind's numeric value as the index into kRemovalKinds.
const char* artifact_type(vault::MemoryKind kind) {
  return kRemovalKinds[static_cast<std::size_t>(kind)].label;
}

// Used when a vault record exists but no profile loads, and written back by the data reset in
// apply_shell_texts.
constexpr const char* kDefaultOwnerName = "Vault Owner";

// ---- Keyed texts ---------------------------------------------------------------------------

// The root property of a keyed text.
QByteArray property_of(std::string_view key) {
  // This key alone is mapped by hand; property_name_for_key would give "dashboard_vault_header".
  // Every other key follows the rule, e.g. "ui.inbox.accept" gives "inbox_accept".
  if (key == "ui.dashboard.vault_header") return QByteArrayLiteral("vault_header");
  return property_name_for_key(key).toUtf8();
}

// Writes the current translation of a key into its property; the name goes through the shell's
// check, so a key without a declared property is reported rather than creating one.
void set_key(const AppShell& shell, std::string_view key) {
  shell.set(property_of(key).constData(), q(tr(key)));
}

// Writes the keys one by one in the order given.
void set_keys(const AppShell& shell, std::initializer_list<std::string_view> keys) {
  for (std::string_view key : keys) set_key(shell, key);
}

// Decimal text of a count, e.g. 12 gives "12"; every count placed into a template goes through it.
std::string count_text(std::size_t n) { return std::to_string(n); }

// The settings body template gets the data folder text as {data_dir}.
std::string settings_body(const app::ShellContext& context) {
  return format_tr("ui.settings.body", {{"data_dir", context.data_dir_text}});
}

// {count} is the number of workspace lanes, so three lanes give "3".
std::string workspace_summary(const app::ShellContext& context) {
  return format_tr("ui.workspace.summary.template",
                   {{"count", count_text(context.workspace_lanes.size())}});
}

// Each lane becomes "title: summary" in the current language, and lanes are separated by a blank
// line; with no lanes, join_texts gets an empty list.
std::string workspace_lanes_text(const app::ShellContext& context) {
  std::vector<std::string> lanes;
  for (const app::WorkspaceLane& lane : context.workspace_lanes) {
    lanes.push_back(tr(lane.title_key) + ": " + tr(lane.summary_key));
  }
  return join_texts(lanes, "\n\n");
}

// ---- Refresh pieces --------------------------------------------------------------------------

std::string short_vault_id(const std::string& vault_id) {
  // An id of 8 or fewer bytes is shown whole; a longer one keeps utf8_prefix(id, 8) followed by
  // "...".
  constexpr std::size_t kShort = 8;
  if (vault_id.size() <= kShort) return vault_id;
  return utf8_prefix(vault_id, kShort) + "...";
}

// Builds a card row from an inbox item: free texts are bounded to kRowTextChars, the date is
// date_prefix of published_at, the summary comes from inbox_content_preview and the tags from
// tag_line; the id is copied without bounding.
InboxRow inbox_row(const vault::InboxItem& item) {
  InboxRow row;
  row.item_id = q(item.id);
  row.kind = q(bounded_text(item.kind, kRowTextChars));
  row.published_at = q(date_prefix(item.published_at));
  row.source_app = q(bounded_text(item.source_app, kRowTextChars));
  row.summary = q(inbox_content_preview(item.content));
  row.tag_text = q(tag_line(item.tags));
  row.title = q(bounded_text(item.title, kRowTextChars));
  return row;
}

// Walks the log from its last entry to its first, so rows come out in reverse of the stored order;
// label and icon come from activity_look and the source of every row is "Keepwell".
std::vector<ActivityRow> activity_rows(const std::vector<vault::ActivityEntry>& entries) {
  std::vector<ActivityRow> rows;
  rows.reserve(entries.size());
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    const ActivityLook look = activity_look(it->action);
    ActivityRow row;
    row.action = QString::fromUtf8(look.label);
    // Details name memories and the items they came from.
    row.detail = q(bounded_text(it->detail, kRowTextChars));
    row.icon = QString::fromUtf8(look.icon);
    row.source = QStringLiteral("Keepwell");
    row.time = q(date_prefix(it->timestamp));
    rows.push_back(std::move(row));
  }
  return rows;
}

// Looks the kind up by vault::kind_name; a kind absent from the map counts 0.
std::size_t count_of(const std::map<std::string, std::size_t>& counts, vault::MemoryKind kind) {
  auto it = counts.find(std::string(vault::kind_name(kind)));
  return it == counts.end() ? 0 : it->second;
}

// ---- Handler frame --------------------------------------------------------------------------

// Connects one root callback. The handler runs inside the panic guard, so nothing it raises
// reaches the event loop; it is skipped once the window is gone.
void connect(const AppShell& shell, const char* callback,
             std::function<void(const AppShell&, const QVariantList&)> handler) {
  // The lambda keeps its own copy of the shell, whose weak pointer makes alive() false once the
  // window is destroyed, so a callback delivered after that does nothing.
  shell.on(callback, decision::guard_callback(
                         [shell, handler = std::move(handler)](const QVariantList& args) {
                           if (!shell.alive()) return;
                           handler(shell, args);
                         }));
}

// First argument as text; a callback with no arguments gives an empty QString.
QString text_arg(const QVariantList& args) {
  return args.isEmpty() ? QString() : args.front().toString();
}

// First argument as an int; no arguments give -1, the same value refresh_shell_full writes for no
// selected inbox row.
int int_arg(const QVariantList& args) { return args.isEmpty() ? -1 : args.front().toInt(); }

}  // namespace

// ---- Texts shared by several operations ---------------------------------------------------

std::string inbox_count_summary(std::size_t n) {
  // Only n == 1 takes the singular word; 0 and 2 both take the plural, e.g. n = 0 gives count "0"
  // with the plural word.
  const std::string word = tr(n == 1 ? "ui.inbox.word_single" : "ui.inbox.word_plural");
  return format_tr("ui.inbox.count_summary", {{"count", count_text(n)}, {"word", word}});
}

std::string trust_line_text(std::size_t inbox_count) {
  std::string state;
  // The state word follows vault::vault_state(); a state outside the three cases leaves it empty
  // in the template.
  switch (vault::vault_state()) {
    case vault::VaultState::NeedsVault: state = tr("ui.trust.state.empty"); break;
    case vault::VaultState::Unlocked: state = tr("ui.trust.state.unlocked"); break;
    case vault::VaultState::Locked: state = tr("ui.trust.state.locked"); break;
  }
  return format_tr("ui.trust.template",
                   {{"vault_state", state}, {"inbox_count", count_text(inbox_count)}});
}

// Counts the inbox folder itself; callers that already scanned pass their count instead, so the
// trust line agrees with the other inbox texts of the same refresh.
std::string trust_line_text() { return trust_line_text(vault::count_inbox()); }

std::string inbox_alert_text(std::size_t inbox_count) {
  // No items give an empty alert text rather than a line reading zero.
  if (inbox_count == 0) return {};
  return format_tr("ui.dashboard.inbox_alert", {{"count", count_text(inbox_count)}});
}

std::string inbox_content_preview(const json& content) {
  // Plain string content is trimmed and cut to a preview; content that is neither a string nor an
  // object (array, number, null) gives no preview.
  if (content.is_string()) return truncate_preview(trim_white_space(content.get_ref<const std::string&>()));
  if (!content.is_object()) return {};

  // The first key in this order holding a string that is not blank after trimming wins, e.g.
  // {"note": "a", "summary": " "} gives "a" because the blank summary is skipped.
  static constexpr std::array<const char*, 7> kTextKeys = {
      "summary", "description", "narrative", "text", "body", "note", "headline"};
  for (const char* key : kTextKeys) {
    auto it = content.find(key);
    if (it == content.end() || !it->is_string()) continue;
    std::string_view trimmed = trim_white_space(it->get_ref<const std::string&>());
    if (!trimmed.empty()) return truncate_preview(trimmed);
  }
  // Without such a text, structured contents are described by size, checked courses first, then
  // assertions, then categories: an array of 3 courses gives "3 course(s) evaluated".
  if (auto it = content.find("courses"); it != content.end() && it->is_array()) {
    return count_text(it->size()) + " course(s) evaluated";
  }
  if (auto it = content.find("assertions"); it != content.end() && it->is_array()) {
    return count_text(it->size()) + " assertion(s) with narrative";
  }
  // Category objects contribute their string "label"; entries that are not objects or lack a
  // string label are skipped, and only when none remains is the count shown, e.g. "2 categories".
  if (auto it = content.find("categories"); it != content.end() && it->is_array()) {
    std::vector<std::string> labels;
    for (const json& e : *it) {
      if (!e.is_object()) continue;
      auto label = e.find("label");
      if (label != e.end() && label->is_string()) labels.push_back(label->get<std::string>());
    }
    if (!labels.empty()) return truncate_preview(join_texts(labels, ", "));
    return count_text(it->size()) + " categories";
  }
  // Keys iterate in byte order.
  for (const auto& [key, value] : content.items()) {
    (void)key;
    // Last resort: the first non-blank string value in that key order, e.g. {"title": "X", "body":
    // 5} gives "X" since the listed key body is not a string and title is not listed.
    if (!value.is_string()) continue;
    std::string_view trimmed = trim_white_space(value.get_ref<const std::string&>());
    if (!trimmed.empty()) return truncate_preview(trimmed);
  }
  // No text found anywhere gives an empty preview.
  return {};
}

// ---- Full refresh ---------------------------------------------------------------------------

void refresh_shell_full(const AppShell& shell) {
  // Returns before any store is read when the window is gone.
  if (!shell.alive()) return;

  // Every store is read once; the steps below only derive from these reads.
  const auto meta = vault::read_vault_meta();
  // With a vault record the owner's profile is loaded, or made and stored when there is none;
  // without one nothing is created.
  const auto profile = meta.ok() ? vault::load_profile_or_default() : vault::load_profile();
  // The snapshot carries a generation number besides the memories; memories is a reference into
  // it, so the snapshot must outlive every use below, the set_list_from builder included.
  const vault::MemoryListingSnapshot listing = vault::list_memory_snapshot();
  const vault::MemoryListing& memories = *listing.memories;
  // Counts are keyed by kind name, as count_of expects.
  const std::map<std::string, std::size_t> counts = vault::count_by_kind(memories);
  const auto activity = vault::load_activity();
  const auto rules = vault::load_share_rules();
  // Every inbox count shown is that of the scan's items, the cards' rows: a file the scan sets
  // aside or cannot read is never counted.
  auto scanned = vault::scan_inbox();
  // A failed scan counts as an empty inbox, so the alert, the count line and the trust line all
  // show 0.
  const std::size_t inbox_count = scanned.ok() ? scanned->size() : 0;

  // 1. Vault id line and owner name.
  if (!meta.ok()) {
    // Without a vault record the id line is cleared and owner_name is left as it was.
    shell.set_vault_id_line(QString());
  } else {
    // With a record, a failed profile load falls back to kDefaultOwnerName; the id line then reads
    // "ID: " + short id + "  -  Created: " + created_at.
    shell.set_owner_name(q(profile.ok() ? profile->display_name : kDefaultOwnerName));
    shell.set_vault_id_line(q("ID: " + short_vault_id(meta->vault_id) +
                              "  -  Created: " + meta->created_at));
  }

  // 2. Counters.
  std::size_t total = 0;
  // The total sums every entry of the map, so a kind name outside the six shown still counts
  // toward the total and the removal count.
  for (const auto& [kind, n] : counts) total += n;
  shell.set_stat_total(q(count_text(total)));
  shell.set_stat_achievement(q(count_text(count_of(counts, vault::MemoryKind::Achievement))));
  shell.set_stat_evidence(q(count_text(count_of(counts, vault::MemoryKind::Evidence))));
  shell.set_stat_reflection(q(count_text(count_of(counts, vault::MemoryKind::Reflection))));
  shell.set_stat_aspiration(q(count_text(count_of(counts, vault::MemoryKind::Aspiration))));
  shell.set_stat_snapshot(q(count_text(count_of(counts, vault::MemoryKind::Snapshot))));
  shell.set_stat_connection(q(count_text(count_of(counts, vault::MemoryKind::Connection))));

  // 3. Inbox alert.
  shell.set_dashboard_inbox_alert(q(inbox_alert_text(inbox_count)));

  // 4. Inbox rows.
  std::vector<InboxRow> inbox_rows;
  // A failed scan leaves the row list empty rather than keeping the previous rows.
  if (scanned.ok()) {
    inbox_rows.reserve(scanned->size());
    for (const auto& item : *scanned) inbox_rows.push_back(inbox_row(*item));
  }
  // A panel opened over the tour's sample rows has nothing behind it once the folder's rows
  // take their place: it closes with them.
  if (tour_sample_inbox_shown(shell)) {
    // The selection is cleared and the detail emptied before the new rows are written.
    shell.set_inbox_selected_index(-1);
    show_inbox_detail(shell, {});
  }
  shell.set_inbox_items(inbox_rows);
  // note_inbox_cards gets the same items the rows were made from, or none when the scan failed.
  note_inbox_cards(shell, scanned.ok() ? *scanned : vault::InboxItems{});

  // 5. Recent memories.
  shell.set_recent_memories(recent_memory_rows(memories));

  // 6. Memory list.
  show_memory_list(shell, listing, shell.get_memories_filter().toStdString());

  // 7. and 8. Activity, newest first.
  const std::size_t entries = activity.ok() ? activity->size() : 0;
  // A failed log read shows no rows and a count of 0, the same as an empty log.
  shell.set_activity_rows(activity.ok() ? activity_rows(*activity) : std::vector<ActivityRow>{});
  shell.set_activity_count(static_cast<int>(entries));
  shell.set_activity_has_entries(entries > 0);

  // 9. Inbox count line.
  shell.set_inbox_count_text(q(inbox_count_summary(inbox_count)));

  // 10. Story owner.
  const std::string owner =
      profile.ok() ? profile->display_name : tr("ui.dashboard.vault_header");
  // Without a profile the story owner falls back to the translated vault header text, not
  // kDefaultOwnerName; the initials come from whichever name is shown.
  shell.set_owner_display_name(q(owner));
  shell.set_owner_initials(q(initials_of(owner)));

  // 11. Story lists.
  shell.set_record_summary(QString());
  // Summary, readiness, signals and intents are written empty on every refresh; only the artifacts
  // are built from data.
  shell.set_record_readiness(QString());
  shell.set_record_signals({});
  // The artifacts come from the memories alone: a listing of the same generation gives them
  // again.
  shell.set_list_from("record_artifacts", QString::number(listing.generation), [&memories] {
    // Runs only when the generation differs from the one set_list_from last recorded for this
    // property or something else wrote it, e.g. two refreshes over generation 7 build once.
    std::vector<ArtifactRow> artifacts;
    artifacts.reserve(memories.size());
    // Type labels are made once per kind rather than once per memory; each artifact row starts
    // with its flag false.
    std::array<QString, 6> types;
    for (vault::MemoryKind kind : vault::kMemoryKinds) {
      types[static_cast<std::size_t>(kind)] = QString::fromUtf8(artifact_type(kind));
    }
    for (const vault::SharedMemory& m : memories) {
      artifacts.push_back(
          ArtifactRow{q(bounded_text(m->title, kRowTextChars)),
                      types[static_cast<std::size_t>(m->kind)], false});
    }
    return to_variant_list(artifacts);
  });
  shell.set_record_intents({});

  // 12. Trust line.
  shell.set_trust_line(q(trust_line_text(inbox_count)));

  // 13. and 14. Removal kinds.
  shell.set_remove_memory_count(static_cast<int>(total));
  // One row per entry of kRemovalKinds in table order, each with its kind's count, so all six rows
  // appear and kinds without memories show 0.
  std::vector<RemovalKindRow> removal;
  for (const RemovalKind& k : kRemovalKinds) {
    removal.push_back(RemovalKindRow{QString::fromUtf8(k.icon), QString::fromUtf8(k.label),
                                     static_cast<int>(count_of(counts, k.kind))});
  }
  shell.set_removal_kinds(removal);

  // 15. Export flag, and the lines of the last bulk deletions (what they say may be gone now).
  shell.set_export_done(false);
  // Written by name, since AppShell has no accessor for these two; the root must declare them or
  // the check reports them.
  shell.set("delete_kind_status", QString());
  shell.set("delete_all_status", QString());

  // 16. Sharing.
  if (rules.ok()) {
    // The sharing view is built from the same listing as the steps above.
    show_sharing(shell, *rules, listing);
  } else {
    // A failed rules read shows no rules and zero for all three counts.
    apply_sharing(shell, {}, SharingCounts{0, 0, 0});
  }
}

void install_controller() {
  // Registers this file's refresh and the builders other screens call; unlike refresh_shell_full,
  // each builder reads its stores again on every call.
  set_refresh_hook(refresh_shell_full);
  // forget_built_rows is called whenever the memory cache is dropped.
  vault::set_memory_cache_drop_listener(forget_built_rows);
  set_sharing_view_builder([] {
    SharingView view;
    auto rules = vault::load_share_rules();
    // A failed rules read gives a default SharingView.
    if (!rules.ok()) return view;
    view.rows = to_variant_list(sharing_rows(*rules, vault::list_shared_memories()));
    const SharingCounts counts = sharing_counts(*rules);
    // The counts are read as slot 0 private, 1 shared, 2 revoked.
    view.private_count = counts[0];
    view.shared_count = counts[1];
    view.revoked_count = counts[2];
    return view;
  });
  set_memory_list_view_builder([](const QString& filter) {
    // The same filter text goes to both the rows and the title, so the two describe the same
    // memories.
    const vault::MemoryListing memories = vault::list_shared_memories();
    const std::string f = filter.toStdString();
    return MemoryListView{to_variant_list(memories_rows(memories, f)),
                          q(memories_list_title_text(memories, f))};
  });
  set_vault_panel_builder([](const std::optional<std::string>& message) -> PanelApply {
    // The panel texts are made when the builder runs and captured by value; the returned function
    // only writes them to the shell it is given later.
    return [texts = runtime_panel_texts(message)](const AppShell& shell) {
      apply_vault_state(shell, texts);
    };
  });
  // Uses the overload that counts the inbox folder itself.
  set_trust_line_builder([] { return q(trust_line_text()); });
}

// ---- Window texts ---------------------------------------------------------------------------

std::string normalize_page_id(std::string_view page_id) {
  // Only these nine ids pass through; anything else, an empty or differently cased id included,
  // becomes "home", e.g. "Inbox" gives "home".
  static constexpr std::array<std::string_view, 9> kAccepted = {
      "memories", "record", "evidence", "sharing", "settings",
      "activity", "about",  "inbox",    "feedback"};
  for (std::string_view id : kAccepted) {
    if (page_id == id) return std::string(id);
  }
  return "home";
}

void page_header_text(const AppShell& shell, const app::ShellContext& context,
                      std::string_view page_id) {
  // Normalizes again, so a raw id gives the same header as its normalized form.
  const std::string id = normalize_page_id(page_id);
  std::string title;
  std::string body;
  if (id == "settings") {
    title = tr("ui.settings.title");
    body = settings_body(context);
  } else if (id == "home" || id == "feedback") {
    title = tr("ui.page.home.title");
    body = workspace_summary(context) + "\n\n" + workspace_lanes_text(context);
  } else {
    const std::string page_key = "ui.page." + id;
    title = tr(page_key + ".title");
    body = tr(page_key + ".body");
  }
  shell.set_current_page_title(q(title));
  shell.set_current_page_body(q(body));
}

void apply_shell_texts(const AppShell& shell, const app::ShellContext& context) {
  // Returns before any read or write when the window is gone.
  if (!shell.alive()) return;
  // The inbox folder, the package file and the memories are each read once here.
  const std::size_t inbox_count = vault::count_inbox();
  // The filter is read before any write, so the list title matches the filter the window holds;
  // the title is made once and written in both step 14 and step 25.
  const std::string filter = shell.get_memories_filter().toStdString();
  const std::string list_title = memories_list_title_text(filter);

  // 1. Page.
  const std::string page = normalize_page_id(shell.get_active_page().toStdString());
  // The normalized id is written back, so an unknown page the window held becomes "home".
  shell.set_active_page(q(page));

  // 2. Shell.
  set_keys(shell, {"ui.shell.title", "ui.tagline", "ui.nav.home", "ui.nav.memories",
                   "ui.nav.record", "ui.nav.evidence", "ui.nav.sharing", "ui.nav.feedback",
                   "ui.nav.settings", "ui.nav.activity", "ui.nav.about", "ui.nav.inbox"});
  // The footer status line is cleared on every text rewrite.
  shell.set_footer_status(QString());
  set_keys(shell, {"ui.footer.links", "ui.footer.quit", "ui.section.workspaces",
                   "ui.section.trust", "ui.section.privacy", "ui.section.runtime",
                   "ui.section.workflow"});

  // 3. Settings header and sign-in.
  set_key(shell, "ui.settings.title");
  // The settings body is written by name with the data folder inserted rather than through
  // set_key.
  shell.set("settings_body", q(settings_body(context)));
  set_keys(shell, {"ui.signin.title", "ui.signin.hint"});

  // 4. Version.
  const std::string version = format_tr("ui.version", {{"version", context.app_version}});
  // The formatted version text is reused for about_version in step 16.
  shell.set("version", q(version));

  // 5. Trust line.
  shell.set_trust_line(q(trust_line_text(inbox_count)));

  // 6. Diagnostics.
  if (!context.recovered_last_start) {
    // A recovered start without a recorded time shows the literal "unknown" in the template.
    shell.set_diagnostics_line(q(tr("ui.diagnostics.clean")));
  } else {
    shell.set_diagnostics_line(
        q(format_tr("ui.diagnostics.recovered_at",
                    {{"recovered_at", context.last_recovered_at.value_or("unknown")}})));
  }

  // 7. Privacy labels.
  std::vector<std::string> privacy;
  // Labels are translated in the order of privacy_label_keys and joined by single spaces.
  for (const std::string& key : context.privacy_label_keys) privacy.push_back(tr(key));
  shell.set_privacy_labels(q(join_texts(privacy, " ")));

  // 8. Workflow.
  shell.set_workflow_summary(q(format_tr("ui.workflow.template",
                                         {{"current", tr(context.workflow_stage_keys[0])},
                                          {"next", tr(context.workflow_stage_keys[1])}})));

  // 9. Workspace.
  shell.set_workspace_summary(q(workspace_summary(context)));
  // The summary and lanes are the same texts the home page header shows; the workflow line above
  // reads workflow_stage_keys[0] and [1] as current and next stage.
  shell.set_workspace_lanes_text(q(workspace_lanes_text(context)));

  // 10. Page header.
  page_header_text(shell, context, page);

  // 11. Language.
  set_keys(shell, {"ui.language.title", "ui.language.hint", "ui.language.option.en",
                   "ui.language.option.es", "ui.language.option.fr", "ui.language.option.de"});
  // Shows the locale resolve_locale gives at this moment; the language status line is cleared
  // next.
  shell.set("language_selected",
            q(format_tr("ui.language.selected", {{"locale", i18n::resolve_locale()}})));
  shell.set_language_status(QString());

  // 12. Kind names.
  set_keys(shell, {"ui.kind.all", "ui.kind.achievement", "ui.kind.evidence", "ui.kind.reflection",
                   "ui.kind.aspiration", "ui.kind.snapshot", "ui.kind.connection"});

  // 13. Dashboard.
  set_keys(shell, {"ui.dashboard.vault_header", "ui.dashboard.recent_activity",
                   "ui.dashboard.recent_activity_empty", "ui.dashboard.inbox_detail",
                   "ui.dashboard.view_all", "ui.dashboard.quick_actions", "ui.dashboard.lock",
                   "ui.dashboard.quick_memories", "ui.dashboard.quick_profile",
                   "ui.dashboard.quick_activity", "ui.dashboard.quick_settings"});

  // 14. Memories page.
  set_keys(shell, {"ui.page.memories.body", "ui.memories.add_title", "ui.memories.field_title",
                   "ui.memories.field_kind", "ui.memories.field_description",
                   "ui.memories.field_tags", "ui.memories.field_source",
                   "ui.memories.store_button", "ui.memories.option_achievement",
                   "ui.memories.option_evidence", "ui.memories.option_reflection",
                   "ui.memories.option_aspiration", "ui.memories.option_snapshot",
                   "ui.memories.option_connection", "ui.memories.placeholder_title",
                   "ui.memories.placeholder_description", "ui.memories.placeholder_tags",
                   "ui.memories.placeholder_source"});
  // The form status and error flag are cleared so a message from an earlier store attempt does not
  // survive a text rewrite.
  shell.set_memories_list_title(q(list_title));
  shell.set_new_memory_status(QString());
  shell.set_new_memory_error(false);

  // 15. Empty states and page texts.
  set_keys(shell, {"ui.page.record.title", "ui.page.record.body", "ui.memory.empty",
                   "ui.record.empty", "ui.evidence.empty", "ui.sharing.empty",
                   "ui.sharing.summary", "ui.activity.empty", "ui.page.about.body"});

  // 16. About.
  shell.set_about_version(q(version));
  set_keys(shell, {"ui.about.tab.support", "ui.about.tab.principles", "ui.about.tab.manifest",
                   "ui.about.tab.connections", "ui.about.mission_title", "ui.about.mission_body",
                   "ui.about.support_title", "ui.about.support_contact",
                   "ui.about.manifest_title", "ui.about.manifest_body",
                   "ui.about.exchange_title", "ui.about.endpoint_label",
                   "ui.about.endpoint_body", "ui.about.col.package", "ui.about.col.category",
                   "ui.about.col.scopes"});

  // 17. Exchange packages, read from their file on every call.
  shell.set_exchange_packages(exchange_package_rows());

  // 18. Settings sections.
  set_keys(shell, {"ui.settings.privacy_section", "ui.settings.privacy_section_hint",
                   "ui.settings.apps_section", "ui.settings.apps_section_hint",
                   "ui.settings.passphrase_section", "ui.settings.passphrase_section_hint",
                   "ui.settings.export_section", "ui.settings.export_section_hint",
                   "ui.settings.remove_section", "ui.settings.remove_section_hint"});

  // 19. Inbox.
  set_keys(shell, {"ui.page.inbox.title", "ui.inbox.empty", "ui.inbox.accept", "ui.inbox.reject",
                   "ui.inbox.accept_all", "ui.inbox.back", "ui.inbox.empty_title",
                   "ui.inbox.accept_into_vault", "ui.inbox.from"});
  shell.set_inbox_count_text(q(inbox_count_summary(inbox_count)));
  set_keys(shell, {"ui.inbox.tab_inbound", "ui.inbox.tab_outbound", "ui.inbox.tab_compose",
                   "ui.inbox.outbound_empty", "ui.inbox.compose_memories",
                   "ui.inbox.compose_story", "ui.inbox.compose_to_placeholder",
                   "ui.inbox.compose_note_placeholder", "ui.inbox.compose_send",
                   "ui.inbox.compose_nothing_selected", "ui.inbox.compose_share_from",
                   "ui.inbox.compose_to", "ui.inbox.compose_note", "ui.inbox.compose_no_items",
                   "ui.inbox.outbound_to_prefix"});

  // 20. Story page.
  set_keys(shell, {"ui.record.reflect_label", "ui.record.update_label",
                   "ui.record.signals_title", "ui.record.artifacts_title",
                   "ui.record.direction_title", "ui.record.verified_label",
                   "ui.record.unverified_label", "ui.record.readiness_prefix",
                   "ui.record.signals_empty", "ui.record.artifacts_empty",
                   "ui.record.intents_empty"});

  // 21. Activity page.
  set_keys(shell, {"ui.activity.title", "ui.activity.hint", "ui.activity.clear_label",
                   "ui.activity.col_time", "ui.activity.col_source", "ui.activity.col_outcome",
                   "ui.activity.col_device", "ui.activity.col_reference"});

  // 22. Remove-me page.
  set_keys(shell, {"ui.remove.title", "ui.remove.warning", "ui.remove.step1_title",
                   "ui.remove.step1_hint", "ui.remove.step1_button", "ui.remove.step2_title",
                   "ui.remove.step2_memories_label", "ui.remove.step3_title",
                   "ui.remove.step3_button", "ui.remove.step4_title", "ui.remove.step4_hint",
                   "ui.remove.step4_button", "ui.remove.delete_kind_button",
                   "ui.remove.confirm_label", "ui.remove.cancel_label",
                   "ui.settings.remove_open"});

  // 23. Sharing page.
  set_keys(shell, {"ui.sharing.label_private", "ui.sharing.label_shared",
                   "ui.sharing.label_revoked", "ui.sharing.overview_title",
                   "ui.sharing.rules_title"});

  // 24. Feedback page.
  set_keys(shell, {"ui.feedback.title", "ui.feedback.hint", "ui.feedback.category_label"});
  // The five categories are written as one list in this fixed order, so a position in it names the
  // same category in every language.
  shell.set_feedback_categories(
      QStringList{q(tr("ui.feedback.category_general")), q(tr("ui.feedback.category_bug")),
                  q(tr("ui.feedback.category_feature")), q(tr("ui.feedback.category_usability")),
                  q(tr("ui.feedback.category_privacy"))});
  set_keys(shell, {"ui.feedback.message_label", "ui.feedback.message_placeholder",
                   "ui.feedback.contact_label", "ui.feedback.contact_placeholder",
                   "ui.feedback.save_label", "ui.feedback.history_label"});

  // 25. Data reset: the vault's data comes back with the next full refresh.
  shell.set_owner_name(QString::fromUtf8(kDefaultOwnerName));
  // From here every counter reads "0" and every data list is emptied; these values stand until
  // refresh_shell_full reads the stores again.
  const QString zero = QStringLiteral("0");
  shell.set_stat_total(zero);
  shell.set_stat_achievement(zero);
  shell.set_stat_evidence(zero);
  shell.set_stat_reflection(zero);
  shell.set_stat_aspiration(zero);
  shell.set_stat_snapshot(zero);
  shell.set_stat_connection(zero);
  shell.set_vault_id_line(QString());
  shell.set_recent_memories({});
  shell.set_memory_rows({});
  shell.set_memories_list_title(q(list_title));
  // The new-memory form goes back to kind "achievement" and source "manual" with empty text
  // fields.
  shell.set_new_memory_kind(QStringLiteral("achievement"));
  shell.set_new_memory_source(QStringLiteral("manual"));
  shell.set_new_memory_title(QString());
  shell.set_new_memory_description(QString());
  shell.set_new_memory_tags(QString());
  shell.set_new_memory_status(QString());
  shell.set_new_memory_error(false);
  shell.set_activity_rows({});
  shell.set_activity_count(0);
  shell.set_activity_has_entries(false);
  shell.set_outbound_items({});
  shell.set_compose_items({});
  // Unlike the other data, the inbox count line and alert are not zeroed: they use the count read
  // at the top.
  shell.set_inbox_count_text(q(inbox_count_summary(inbox_count)));
  shell.set_dashboard_inbox_alert(q(inbox_alert_text(inbox_count)));
}

// ---- First state ----------------------------------------------------------------------------

void show_start_state(const AppShell& shell, const app::ShellContext& context,
                      const app::RuntimeControllerRef& controller) {
  // Returns before any write when the window is gone.
  if (!shell.alive()) return;
  // Sets home before apply_shell_texts so its page step keeps "home"; both passphrase fields are
  // emptied.
  shell.set_active_page(QStringLiteral("home"));
  shell.set_vault_unlocked(vault::is_unlocked());
  shell.set_passphrase_input(QString());
  shell.set_confirm_input(QString());
  // The feedback history is made from the data folder.
  shell.set_feedback_history(q(feedback_history_text(vault::data_folder())));
  apply_shell_texts(shell, context);
  RuntimePanelTexts panel;
  {
    // The controller is locked only to clear and read its panel message; the texts are applied
    // after the guard goes out of scope at the end of this block.
    auto guard = controller->lock();
    // A failed lock is handled as the fatal fault KW_RUNTIME_MUTEX_POISONED, with the lock's error
    // appended to the message.
    if (!guard.ok()) {
      decision::handle_fatal_fault(decision::make_fault(
          "KW_RUNTIME_MUTEX_POISONED",
          "The runtime controller is poisoned before the shell finished starting: " +
              guard.error()));
    }
    // The stored message is reset before the texts are made, so they are made from an empty
    // message.
    guard->panel_message().reset();
    panel = runtime_panel_texts(guard->panel_message());
  }
  apply_vault_state(shell, std::move(panel));
  // Only an unlocked vault is read; otherwise the three data lists are written empty again.
  if (vault::is_unlocked()) {
    refresh_shell_full(shell);
  } else {
    shell.set_recent_memories({});
    shell.set_memory_rows({});
    shell.set_activity_rows({});
  }
}

// ---- Navigation and exit ------------------------------------------------------------------

void on_navigate(const AppShell& shell, const app::ShellContext& context, const QString& page_id) {
  if (!shell.alive()) return;
  // An unknown page id lands on home; the header is rewritten first, and a locked vault gets no
  // refresh, so its data properties keep their current values.
  const std::string id = normalize_page_id(page_id.toStdString());
  shell.set_active_page(q(id));
  page_header_text(shell, context, id);
  if (vault::is_unlocked()) refresh_shell_full(shell);
}

void on_exit(const AppShell& shell) {
  // The window is hidden first, only when the root is a QWindow, then exit_now(0) is called.
  if (auto* window = qobject_cast<QWindow*>(shell.root())) window->hide();
  decision::exit_now(0);
}

// ---- Registration ---------------------------------------------------------------------------

void register_shell_callbacks(const AppShell& shell, const app::ShellContext& context,
                              const app::RuntimeControllerRef& controller) {
  using Args = QVariantList;
  // The callbacks in their fixed order. A callback whose screen has no handler yet stays
  // unanswered, as the window allows.
  connect(shell, "submit_passphrase", [controller](const AppShell& s, const Args& a) {
    // Callbacks that carry a value read only its first argument, through text_arg or int_arg; the
    // others ignore their arguments.
    on_submit_passphrase(controller, s, text_arg(a));
  });
  connect(shell, "lock_vault", [controller](const AppShell& s, const Args&) {
    on_lock_vault(controller, s);
  });
  connect(shell, "exit_app", [](const AppShell& s, const Args&) { on_exit(s); });
  connect(shell, "navigate", [context](const AppShell& s, const Args& a) {
    on_navigate(s, context, text_arg(a));
  });
  // Feedback and new memories get the system clock passed to their handlers.
  connect(shell, "submit_feedback",
          [](const AppShell& s, const Args&) { on_submit_feedback(s, system_clock()); });
  connect(shell, "filter_memories",
          [](const AppShell& s, const Args& a) { on_filter_memories(s, text_arg(a)); });
  connect(shell, "store_memory",
          [](const AppShell& s, const Args&) { on_store_memory(s, system_clock()); });
  // While the tour's sample rows are on screen, the inbox's handlers have no real item to act
  // on: they must not touch the inbox folder, and a sample card shows its own row.
  connect(shell, "select_inbox_item", [](const AppShell& s, const Args& a) {
    // While the tour's sample rows are shown, the index goes to show_tour_sample_item; otherwise
    // it goes to the real inbox handler.
    if (tour_sample_inbox_shown(s)) {
      show_tour_sample_item(s, int_arg(a));
    } else {
      on_select_inbox_item(s, int_arg(a));
    }
  });
  // Accept, reject and accept-all are dropped without effect while the sample rows are shown.
  connect(shell, "accept_inbox_item", [](const AppShell& s, const Args& a) {
    if (!tour_sample_inbox_shown(s)) on_accept_inbox_item(s, text_arg(a));
  });
  connect(shell, "reject_inbox_item", [](const AppShell& s, const Args& a) {
    if (!tour_sample_inbox_shown(s)) on_reject_inbox_item(s, text_arg(a));
  });
  connect(shell, "accept_all_inbox", [](const AppShell& s, const Args&) {
    if (!tour_sample_inbox_shown(s)) on_accept_all_inbox(s);
  });
  connect(shell, "compose_source_selected",
          [](const AppShell& s, const Args& a) { on_compose_source_selected(s, text_arg(a)); });
  connect(shell, "send_message", [](const AppShell& s, const Args&) { on_send_message(s); });
  // The locale change gets both the context and the controller, as show_start_state does.
  connect(shell, "change_locale", [context, controller](const AppShell& s, const Args& a) {
    i18n::on_change_locale(s, context, controller, text_arg(a));
  });
  connect(shell, "reflect", [](const AppShell& s, const Args&) { on_reflect(s); });
  connect(shell, "update_intent", [](const AppShell& s, const Args&) { on_update_intent(s); });
  connect(shell, "open_artifact",
          [](const AppShell& s, const Args& a) { on_open_artifact(s, int_arg(a)); });
  connect(shell, "export_memories", [](const AppShell& s, const Args&) { on_export_memories(s); });
  connect(shell, "delete_kind", [](const AppShell& s, const Args& a) { on_delete_kind(s, int_arg(a)); });
  connect(shell, "delete_all_memories",
          [](const AppShell& s, const Args&) { on_delete_all_memories(s); });
  // Hands on_destroy_vault a function that shows the start state with this registration's context
  // and controller.
  connect(shell, "destroy_vault", [context, controller](const AppShell& s, const Args&) {
    on_destroy_vault(s, [&context, &controller](const AppShell& shown) {
      show_start_state(shown, context, controller);
    });
  });
  connect(shell, "toggle_share", [](const AppShell& s, const Args& a) { on_toggle_share(s, int_arg(a)); });
  connect(shell, "close_memory_detail",
          [](const AppShell& s, const Args&) { on_close_memory_detail(s); });
  connect(shell, "save_memory_detail",
          [](const AppShell& s, const Args&) { on_save_memory_detail(s); });
  connect(shell, "ask_delete_memory",
          [](const AppShell& s, const Args&) { on_ask_delete_memory(s); });
  connect(shell, "delete_memory", [](const AppShell& s, const Args&) { on_delete_memory(s); });
  connect(shell, "open_memory",
          [](const AppShell& s, const Args& a) { on_open_memory(s, text_arg(a)); });
  connect(shell, "clear_activity", [](const AppShell& s, const Args&) { on_clear_activity(s); });
  // The tour handlers get the context; ending the tour needs only the shell.
  connect(shell, "start_tour",
          [context](const AppShell& s, const Args&) { on_start_tour(s, context); });
  connect(shell, "tour_next", [context](const AppShell& s, const Args&) { on_tour_next(s, context); });
  connect(shell, "tour_prev", [context](const AppShell& s, const Args&) { on_tour_prev(s, context); });
  connect(shell, "end_tour", [](const AppShell& s, const Args&) { on_end_tour(s); });
}

}  // namespace kw::ui
