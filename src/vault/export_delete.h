#pragma once
// Export of every memory to a plain JSON file, and the removal of memory files (by kind, all of
// them, one by id). The window's handlers of these operations are in
// ui/app_shell/remove_me_screen and ui/app_shell/memory_delete.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "common/time.h"
#include "vault/memory_store.h"

namespace kw::vault {

inline constexpr char kExportLockedError[] = "Vault is locked \xE2\x80\x94 unlock first";

// "keepwell_export_" + the local time as "%Y%m%d_%H%M%S" + ".json".
std::string export_file_name(TimePoint now);
// The export's content: a pretty JSON array of the memories, each in Memory key order.
// A failure is "Serialize error: {cause}".
Result<std::string> export_text(const std::vector<Memory>& memories);
// Lists the memories and writes them to the export file (mode 0600) in the download folder
// (platform::download_dir), never replacing a file: a taken name gets "-2", "-3", ... before
// ".json". Returns the path written. Fails with kExportLockedError while the vault is
// locked, "Serialize error: ..." or "Write error: ...".
Result<std::filesystem::path> export_memories(TimePoint now);

// What a bulk deletion did: how many memory files it removed, how many it could not remove,
// and the first of those failures ("Delete error: {cause}", empty when none failed).
struct BulkDeletion {
  std::size_t removed = 0;
  std::size_t failed = 0;
  std::string error;
};

// Both bulk deletions first remove what interrupted writes left in the data and memories
// folders (remove_stale_temp_files_of_vault), so no old copy of a memory outlives them. They
// remove exactly the memories the listing holds (the files that open under the held key, each
// through the file it was listed from) and nothing else of the memories folder: a file that does
// not open as a memory is no memory, whatever its name. A file that cannot be removed is
// counted as failed and the pass goes on with the next one; one that went meanwhile is not
// counted. While the vault is locked nothing is listed, so nothing is removed.
//
// Removes every listed memory of `kind`.
BulkDeletion delete_memories_of_kind(MemoryKind kind);
// Removes every listed memory (the files vault_memory_files names).
BulkDeletion delete_all_memory_files();
// Removes "memories/{id}.enc" of a memory the window showed, only while the file holds the bytes
// it was shown from (`shown`, their digest). When it holds others, or nothing was shown, nothing
// is removed, `changed` is set and the error says so ("Memory {id} changed since it was shown;
// not deleted", "Memory {id} was not shown; not deleted"). Otherwise the error is "Memory not
// found: {id}" when there is no such file, "Delete error: {cause}" when the file cannot be read
// or removed, the id refusal when it is not a plain name.
Status delete_memory_file(std::string_view id, const std::optional<MemoryDigest>& shown,
                          bool& changed);

}  // namespace kw::vault
