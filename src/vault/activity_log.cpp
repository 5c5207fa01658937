/*
 * Keeps the vault's activity log as one encrypted JSON array in the data folder. Entries are
 * serialized with write_activity_log and sealed with the session key and the vault's salt, then
 * read back by decrypting, checking UTF-8 and parsing strictly. An append reads the whole log,
 * bounds old details with bounded_detail, adds the new entries, drops the oldest beyond
 * kActivityCap and rewrites the file. ActivityBatch objects share a thread-local counter and list
 * with append_activity, so entries made while a batch is open are held and written together when
 * the outermost batch ends. Actions map to their names by position in kActionNames, which must
 * follow the enum's order.
 */
#include "vault/activity_log.h"

#include <array>
#include <iterator>
#include <utility>

#include "common/files.h"
#include "common/strict_json.h"
#include "common/text.h"
#include "common/time.h"
#include "vault/data_files.h"
#include "vault/session_key.h"

namespace kw::vault {
namespace {

// The position of each name is the enum's value: action_name and action_from_name convert by
// index, so a new action goes at the same place here and in the enum.
constexpr std::array<std::string_view, 8> kActionNames = {
    "vault_created", "vault_unlocked", "vault_locked",   "vault_destroyed",
    "memory_stored", "memory_read",    "memory_deleted", "profile_updated"};

// Drops a leading "[tag] " from a JSON library message, e.g. "[a.b] bad byte" becomes "bad byte";
// a text starting with "[" but holding no "] " stays whole.
std::string strip_json_tag(std::string what) {
  if (!what.empty() && what[0] == '[') {
    auto end = what.find("] ");
    if (end != std::string::npos) what = what.substr(end + 2);
  }
  return what;
}

// On an unknown name the message lists all eight names, each in backticks, joined by ", ".
Result<ActivityAction> read_action(const json& v) {
  if (!v.is_string()) {
    return err("invalid type: " + describe_json(v) + ", expected variant identifier");
  }
  const auto& name = v.get_ref<const std::string&>();
  if (auto a = action_from_name(name)) return *a;
  std::string expected;
  for (std::size_t i = 0; i < kActionNames.size(); ++i) {
    expected += (i ? ", `" : "`") + std::string(kActionNames[i]) + "`";
  }
  return err("unknown variant `" + name + "`, expected one of " + expected);
}

// An encryption failure returns before anything is written, so the file on disk stays as it was.
Status seal_log(const VaultKey& key, const Bytes& salt, std::string_view text) {
  auto env = encrypt_envelope(key, text, salt);
  if (!env.ok()) return err(env.error());
  return write_envelope(kActivityFile, *env);
}

}  // namespace

// Indexes the name table by the enum's value, so the action must be one of the eight enumerators.
std::string_view action_name(ActivityAction action) {
  return kActionNames[static_cast<std::size_t>(action)];
}

// Exact, case-sensitive comparison against each of the eight names in turn.
std::optional<ActivityAction> action_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kActionNames.size(); ++i) {
    if (kActionNames[i] == name) return static_cast<ActivityAction>(i);
  }
  return std::nullopt;
}

namespace {

constexpr std::string_view kStoredPrefix = "Stored: ";
constexpr std::string_view kAcceptedPrefix = "Accepted inbox item '";
constexpr std::string_view kAcceptedFrom = "' from ";

}  // namespace

namespace activity_detail {
std::string stored(std::string_view title) {
  return std::string(kStoredPrefix) + bounded_text(title, kActivityTextChars);
}
std::string accepted_inbox_item(std::string_view title, std::string_view source_app) {
  return std::string(kAcceptedPrefix) + bounded_text(title, kActivityTextChars) +
         std::string(kAcceptedFrom) + bounded_text(source_app, kActivityTextChars);
}
std::string rejected_inbox_item(std::string_view id) {
  return "Rejected inbox item '" + std::string(id) + "'";
}
std::string bulk_deleted(std::size_t removed, std::size_t listed, std::string_view kind) {
  // The " of N" part appears only when fewer were removed than listed.
  const std::string of = removed == listed ? "" : " of " + std::to_string(listed);
  return "Bulk deleted " + std::to_string(removed) + of + " " + std::string(kind) + " memories";
}
std::string deleted_all(std::size_t removed, std::size_t listed) {
  // Same rule as bulk_deleted: "all N" when every listed memory went, otherwise "R of all N".
  if (removed == listed) return "Deleted all " + std::to_string(removed) + " memories";
  return "Deleted " + std::to_string(removed) + " of all " + std::to_string(listed) + " memories";
}
std::string deleted_memory(std::string_view id) { return "Deleted memory: " + std::string(id); }
}  // namespace activity_detail

std::string bounded_detail(ActivityAction action, std::string detail) {
  // A detail of this many bytes names no text longer than the bound.
  if (detail.size() <= kActivityTextChars || action != ActivityAction::MemoryStored) {
    return detail;
  }
  // Only the two MemoryStored forms that carry a title are rebuilt; they pass through bounded_text
  // again, which cuts the title and source.
  const std::string_view d = detail;
  if (d.starts_with(kStoredPrefix)) return activity_detail::stored(d.substr(kStoredPrefix.size()));
  if (d.starts_with(kAcceptedPrefix)) {
    // The source is what follows the last "' from ": a title may hold those words, and the
    // source is the shorter text of a sender.
    const std::size_t from = d.rfind(kAcceptedFrom);
    // The second test rejects a "' from " that overlaps the prefix: the prefix ends in "'", so a
    // title starting with " from " would be found at the prefix's last character.
    if (from != std::string_view::npos && from >= kAcceptedPrefix.size()) {
      return activity_detail::accepted_inbox_item(
          d.substr(kAcceptedPrefix.size(), from - kAcceptedPrefix.size()),
          d.substr(from + kAcceptedFrom.size()));
    }
  }
  // Other MemoryStored details, such as a rejected item or a sharing rule, are kept whole.
  return detail;
}

Result<std::string> write_activity_log(const std::vector<ActivityEntry>& entries) {
  try {
    // ordered_json keeps each entry's keys in the order timestamp, action, detail.
    ordered_json doc = ordered_json::array();
    for (const auto& e : entries) {
      ordered_json entry = ordered_json::object();
      entry["timestamp"] = e.timestamp;
      entry["action"] = std::string(action_name(e.action));
      entry["detail"] = e.detail;
      doc.push_back(std::move(entry));
    }
    return to_compact(doc);
  } catch (const json::exception& ex) {
    // Text that is not UTF-8 makes the JSON writer throw; the exception is turned into an error
    // without its tag.
    return err(strip_json_tag(ex.what()));
  }
}

Result<std::vector<ActivityEntry>> activity_from_json(std::string_view text) {
  auto doc = parse_strict(text);
  if (!doc.ok()) return err(doc.error());
  if (!doc->is_array()) {
    return err("invalid type: " + describe_json(*doc) + ", expected a sequence");
  }
  // The reader is given the three field names it may find in each entry.
  static const std::vector<std::string> fields = {"timestamp", "action", "detail"};
  std::vector<ActivityEntry> entries;
  entries.reserve(doc->size());
  for (const json& item : *doc) {
    // Each entry gets its own reader; the first entry whose reader is not ok ends the whole read
    // with that error and no entries.
    RecordReader r(item, "ActivityEntry", fields);
    ActivityEntry e;
    e.timestamp = r.str("timestamp");
    if (const json* a = r.raw("action")) {
      auto action = read_action(*a);
      if (action.ok()) {
        e.action = *action;
      } else {
        // The action's error goes into the reader, so it is reported through r.error() like any
        // other field fault.
        r.fail(action.error());
      }
    }
    e.detail = r.str("detail");
    if (!r.ok()) return err(r.error());
    entries.push_back(std::move(e));
  }
  return entries;
}

Result<std::vector<ActivityEntry>> read_activity_log(const VaultKey& key) {
  auto env = read_envelope(kActivityFile);
  if (!env.ok()) return err(env.error());
  auto plain = decrypt_envelope(key, *env);
  if (!plain.ok()) return err(plain.error());
  // Views the decrypted bytes as text without copying; plain lives until the function returns.
  std::string_view text(reinterpret_cast<const char*>(plain->data()), plain->size());
  if (!is_valid_utf8(text)) return err("Invalid UTF-8 in activity");
  auto entries = activity_from_json(text);
  // Errors from the strict reader are prefixed here, so activity_from_json's own messages stay
  // bare.
  if (!entries.ok()) return err("Activity deserialize: " + entries.error());
  return entries;
}

Result<std::vector<ActivityEntry>> load_activity() {
  auto key = session_key();
  // While the vault is locked the session key's error is returned as it is.
  if (!key.ok()) return err(key.error());
  return read_activity_log(*key);
}

namespace {

// The entries the batches of this thread keep, and how many batches are open.
struct PendingActivity {
  int batches = 0;
  std::vector<ActivityEntry> entries;
};

PendingActivity& pending_activity() {
  // One per thread: batches on one thread never hold or flush another thread's entries.
  static thread_local PendingActivity pending;
  return pending;
}

// Appends `added` (stamped, bounded) to the log: see append_activity.
Status append_entries(std::vector<ActivityEntry> added) {
  auto key = session_key();
  // A locked vault records nothing and still succeeds.
  if (!key.ok()) return {};
  auto meta = read_vault_meta();
  // Without readable vault metadata there is no salt to seal with; the entry is dropped and the
  // call succeeds.
  if (!meta.ok()) return {};
  auto salt = hex_decode(meta->salt);
  if (!salt.ok()) return err(salt.error());

  // An unreadable log starts afresh once it is set aside: recording must never stop on an old
  // fault, and the old entries must not be lost with it.
  auto current = read_activity_log(*key);
  std::vector<ActivityEntry> entries;
  if (current.ok()) {
    entries = std::move(current).value();
  } else if (!data_file_absent(kActivityFile)) {
    if (auto aside =
            kw::set_aside_damaged(data_folder() / kActivityFile, current.error(), kActivityLogTarget);
        !aside.ok()) {
      // If the damaged log cannot be moved, it is left untouched and the new entries are not
      // written.
      return err(current.error());
    }
  }
  // Entries of an older build may name whole titles; they are cut as new ones are.
  for (ActivityEntry& e : entries) e.detail = bounded_detail(e.action, std::move(e.detail));
  entries.insert(entries.end(), std::make_move_iterator(added.begin()),
                 std::make_move_iterator(added.end()));
  // Trims from the oldest: 998 kept plus 5 added makes 1003, so the first 3 are erased and 1000
  // remain.
  if (entries.size() > kActivityCap) {
    entries.erase(entries.begin(),
                  entries.begin() + static_cast<std::ptrdiff_t>(entries.size() - kActivityCap));
  }
  auto text = write_activity_log(entries);
  if (!text.ok()) return err("Serialize activity: " + text.error());
  return seal_log(*key, *salt, *text);
}

}  // namespace

Status append_activity(ActivityAction action, std::string_view detail) {
  // The timestamp is taken and the detail bounded when the action happens, not when a batch is
  // flushed.
  ActivityEntry entry{rfc3339_utc(now_utc()), action, bounded_detail(action, std::string(detail))};
  PendingActivity& pending = pending_activity();
  // With no batch open on this thread the entry is written at once.
  if (pending.batches == 0) return append_entries({std::move(entry)});
  // Kept for the batch's end; a locked vault records nothing, then as now. What a crash could
  // lose stays small: a full batch is written at once.
  if (!session_key().ok()) return {};
  pending.entries.push_back(std::move(entry));
  // The entry that brings the held list to kActivityBatchEntries triggers a write; std::exchange
  // leaves the list empty for the next ones.
  if (pending.entries.size() < kActivityBatchEntries) return {};
  return append_entries(std::exchange(pending.entries, {}));
}

// Nested batches only raise the count; the entries stay with the outermost one.
ActivityBatch::ActivityBatch() { ++pending_activity().batches; }

ActivityBatch::~ActivityBatch() {
  PendingActivity& pending = pending_activity();
  // Only the end of the outermost batch writes, and only when entries are held; a destructor
  // cannot report, so the result is discarded.
  if (--pending.batches > 0 || pending.entries.empty()) return;
  (void)append_entries(std::exchange(pending.entries, {}));
}

// Unlike append_activity, a locked vault or unreadable metadata is returned as an error here.
Status clear_activity_log() {
  auto key = session_key();
  if (!key.ok()) return err(key.error());
  auto meta = read_vault_meta();
  if (!meta.ok()) return err(meta.error());
  auto salt = hex_decode(meta->salt);
  if (!salt.ok()) return err(salt.error());
  // Serializes an empty array and seals it over the old log.
  auto text = write_activity_log({});
  if (!text.ok()) return err("Serialize: " + text.error());
  return seal_log(*key, *salt, *text);
}

}  // namespace kw::vault
