#include "vault/export_delete.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "common/fault_point.h"
#include "common/files.h"
#include "common/strict_json.h"
#include "platform/paths.h"
#include "vault/data_files.h"
#include "vault/session_key.h"

namespace kw::vault {
namespace {

namespace fs = std::filesystem;

std::string strip_json_tag(std::string what) {
  if (!what.empty() && what[0] == '[') {
    auto end = what.find("] ");
    if (end != std::string::npos) what = what.substr(end + 2);
  }
  return what;
}

// Removes one file (never a folder). Returns false when nothing is there.
Result<bool> remove_if_present(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return false;
    return err("Delete error: " + os_error_text(errno));
  }
  fault_point("file about to be removed");
  if (::unlink(path.c_str()) != 0) return err("Delete error: " + os_error_text(errno));
  return true;
}

// Removes one memory file of a bulk deletion and counts the outcome; a failure is counted and
// the pass goes on.
void remove_in_bulk(const fs::path& path, BulkDeletion& done) {
  auto r = remove_if_present(path);
  if (!r.ok()) {
    if (done.failed++ == 0) done.error = r.error();
    return;
  }
  if (*r) ++done.removed;
}

}  // namespace

std::string export_file_name(TimePoint now) {
  return "keepwell_export_" + local_file_stamp(now) + ".json";
}

Result<std::string> export_text(const std::vector<Memory>& memories) {
  try {
    ordered_json doc = ordered_json::array();
    for (const auto& m : memories) doc.push_back(memory_to_document(m));
    return to_pretty(doc);
  } catch (const json::exception& ex) {
    return err("Serialize error: " + strip_json_tag(ex.what()));
  }
}

Result<fs::path> export_memories(TimePoint now) {
  if (!is_unlocked()) return err(kExportLockedError);
  auto text = export_text(list_memories());
  if (!text.ok()) return err(text.error());
  // The owner's copy to take away: outside the data folder, so destroying the vault never
  // takes it along, and never over an earlier backup.
  const std::string name = export_file_name(now);
  const std::string stem = name.substr(0, name.size() - std::string_view(".json").size());
  auto path = write_new_file(platform::download_dir(), [&](unsigned n) {
    return n == 1 ? name : stem + "-" + std::to_string(n) + ".json";
  }, *text);
  if (!path.ok()) return err("Write error: " + path.error());
  return std::move(path).value();
}

BulkDeletion delete_memories_of_kind(MemoryKind kind) {
  // Leftovers of interrupted writes may hold old copies of the memories that are going.
  remove_stale_temp_files_of_vault();
  BulkDeletion done;
  // Each memory goes through the file it was listed from (its id is that file's name).
  for (const SharedMemory& m : list_shared_memories()) {
    if (m->kind == kind) remove_in_bulk(data_folder() / memory_file_name(m->id), done);
  }
  return done;
}

BulkDeletion delete_all_memory_files() {
  remove_stale_temp_files_of_vault();
  const fs::path folder = data_folder() / kMemoriesFolder;
  BulkDeletion done;
  for (const auto& name : vault_memory_files()) remove_in_bulk(folder / name, done);
  return done;
}

Status delete_memory_file(std::string_view id, const std::optional<MemoryDigest>& shown,
                          bool& changed) {
  changed = false;
  if (Status s = check_memory_id(id); !s.ok()) return s;
  const std::string name = memory_file_name(id);
  if (data_file_absent(name)) return err("Memory not found: " + std::string(id));
  // Only the bytes the window showed go: a file that replaced them since (a save elsewhere, a
  // file renamed into this name) is not the memory the owner chose to delete.
  const fs::path path = data_folder() / name;
  auto bytes = kw::read_file(path, kMaxMemoryFileBytes);
  if (!bytes.ok()) return err("Delete error: " + bytes.error());
  if (!shown || sha256_of(*bytes) != *shown) {
    changed = true;
    return err("Memory " + std::string(id) +
               (shown ? " changed since it was shown; not deleted" : " was not shown; not deleted"));
  }
  auto r = remove_if_present(path);
  if (!r.ok()) return err(r.error());
  if (!*r) return err("Memory not found: " + std::string(id));
  return {};
}

}  // namespace kw::vault
