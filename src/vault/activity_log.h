#pragma once
// The activity log: what happened to the vault, encrypted in "activity.enc", oldest first,
// never more than the newest 1000 entries.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "vault/crypto.h"

namespace kw::vault {

inline constexpr char kActivityFile[] = "activity.enc";
inline constexpr char kActivityLogTarget[] = "keepwell::vault::activity";
inline constexpr std::size_t kActivityCap = 1000;
// The most characters of a title or a source that an entry's detail names; a longer one is cut
// on a character boundary and ends in "…". An entry records what happened; the memory keeps the
// whole text. A sender may give a title of megabytes, and the log is read and written whole at
// every save, accept, lock and unlock. 300 keeps every ordinary title and source whole, and is
// as much of a detail as the activity page's row shows.
inline constexpr std::size_t kActivityTextChars = 300;

enum class ActivityAction {
  VaultCreated = 0,
  VaultUnlocked,
  VaultLocked,
  VaultDestroyed,
  MemoryStored,
  MemoryRead,
  MemoryDeleted,
  ProfileUpdated,
};

std::string_view action_name(ActivityAction action);
std::optional<ActivityAction> action_from_name(std::string_view name);

struct ActivityEntry {
  std::string timestamp;
  ActivityAction action = ActivityAction::VaultCreated;
  std::string detail;
};

// The details the program writes (with their actions in the comments). The title and the source
// are cut to kActivityTextChars.
namespace activity_detail {
inline constexpr char kVaultCreated[] = "Vault created and auto-unlocked";  // vault_created
inline constexpr char kVaultUnlocked[] = "Vault unlocked";                   // vault_unlocked
inline constexpr char kVaultLocked[] = "Vault locked";                       // vault_locked
inline constexpr char kSharingRuleUpdated[] = "Sharing rule updated";        // memory_stored
std::string stored(std::string_view title);                                  // memory_stored
std::string accepted_inbox_item(std::string_view title, std::string_view source_app);
std::string rejected_inbox_item(std::string_view id);                        // memory_stored
// A bulk deletion that removed `removed` of the `listed` memories it meant to: "Bulk deleted 4
// evidence memories" and "Deleted all 4 memories" when every one went, else "Bulk deleted 3 of 4
// evidence memories" and "Deleted 3 of all 4 memories".
std::string bulk_deleted(std::size_t removed, std::size_t listed, std::string_view kind);
std::string deleted_all(std::size_t removed, std::size_t listed);            // memory_deleted
std::string deleted_memory(std::string_view id);                             // memory_deleted
}  // namespace activity_detail

// Appends one entry stamped now. Every entry written, the new one and those read back from the
// log, names its title and source within kActivityTextChars (see bounded_detail), so a log
// that an older build wrote with whole texts is cut the same way when it is next written.
// While the vault is locked, or without a readable vault.json,
// it does nothing and succeeds. A log that is there but does not read is moved aside with a
// warning (set_aside_damaged) and a new log starts; one that cannot be moved stays and the
// entry is not recorded. Callers ignore the result: recording never stops the operation being
// recorded.
Status append_activity(ActivityAction action, std::string_view detail);
// The entries of one bulk action, written to the log together: while a batch lives on a thread,
// append_activity there (while the vault is unlocked) stamps its entry and keeps it, and when the
// outermost batch ends they are appended in order in one read and one write of the log, under
// append_activity's rules; so are those kept so far whenever their number reaches
// kActivityBatchEntries. A bulk action that records two entries per item (Accept All) then
// reads and writes the log once every kActivityBatchEntries entries instead of twice per item.
// A crash before the batch ends loses at most the entries it keeps, never the log.
inline constexpr std::size_t kActivityBatchEntries = 64;
class ActivityBatch {
 public:
  ActivityBatch();
  ~ActivityBatch();
  ActivityBatch(const ActivityBatch&) = delete;
  ActivityBatch& operator=(const ActivityBatch&) = delete;
};
// The detail with the title and source it names (the forms of activity_detail::stored and
// activity_detail::accepted_inbox_item) cut to kActivityTextChars; any other detail as it is.
std::string bounded_detail(ActivityAction action, std::string detail);
// The entries, oldest first ("Vault is locked" while locked).
Result<std::vector<ActivityEntry>> load_activity();
Result<std::vector<ActivityEntry>> read_activity_log(const VaultKey& key);
// Compact JSON array of the entries; fails with the JSON writer's message on text that is not
// UTF-8.
Result<std::string> write_activity_log(const std::vector<ActivityEntry>& entries);
// Strict read of the log's JSON (the error is the reader's message, without a prefix).
Result<std::vector<ActivityEntry>> activity_from_json(std::string_view text);
// Replaces the log with an empty one (the work of the clear action).
Status clear_activity_log();

}  // namespace kw::vault
