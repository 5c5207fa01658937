#pragma once
// File helpers every subsystem uses. Every file the program writes goes through
// write_file_atomic: a crash leaves either the old file or the new one, never a torn one.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace kw {

namespace fs = std::filesystem;

inline constexpr fs::perms kPrivateFileMode = fs::perms::owner_read | fs::perms::owner_write;
inline constexpr fs::perms kPrivateDirMode = fs::perms::owner_all;

// Writes `bytes` to a temporary file in the target's folder, flushes and fsyncs it, renames it
// over `path` and fsyncs the folder. The file gets `mode` (0600 unless told otherwise). The
// parent folder must exist. The error text is the system's message, without any prefix.
// The temporary file is named ".{name}.tmp-{16 hex digits}", the name cut short where needed
// so that every name the file system allows for the target gives a temporary name it allows.
Status write_file_atomic(const fs::path& path, std::string_view bytes,
                         fs::perms mode = kPrivateFileMode);

// Writes `bytes` as write_file_atomic does, but never replaces anything: the file takes the
// first free name of name_for(1), name_for(2), ... (up to 100 tries) in `dir`. Returns the
// path written; the error text is the system's message, or "No free name".
Result<fs::path> write_new_file(const fs::path& dir,
                                const std::function<std::string(unsigned)>& name_for,
                                std::string_view bytes, fs::perms mode = kPrivateFileMode);

// Flushes a folder's entries (new names, removed names) to the disk; failures are ignored.
void sync_folder(const fs::path& dir);

// Renames `from` to `to` (a file or a folder) unless something is at `to` already; never
// replaces anything. The error text is the system's message.
Status rename_no_replace(const fs::path& from, const fs::path& to);

// The temporary name write_file_atomic uses for a target named `name`, with `suffix` as the 16
// hex digits.
std::string temp_file_name(std::string_view name, std::string_view suffix);
// True for a name of that form: a temporary file an interrupted write left behind.
bool is_temp_file_name(std::string_view name);
// True for the temporary file of a write of `target`: a name temp_file_name gives for it.
bool is_temp_file_of(std::string_view name, std::string_view target);
// What the name of a temporary file tells of its target: the target's name, or only its start
// where temp_file_name may have cut it (`maybe_cut`: the part is so long that the target's
// name may have gone on). Nothing for a name that is no temporary file's.
struct TempFileTarget {
  std::string_view name;
  bool maybe_cut = false;
};
std::optional<TempFileTarget> temp_file_target(std::string_view temp_name);
// Removes the temporary files that interrupted writes of the caller's files left in `dir`:
// regular files (never a link, a folder or a FIFO) named as above for which `ours` is true;
// nothing below `dir`. Returns how many went. Only to be called while nothing writes into
// `dir`.
std::size_t remove_stale_temp_files(const fs::path& dir,
                                    const std::function<bool(std::string_view)>& ours);

// Creates `dir` and every missing folder above it; folders it creates get mode 0700.
// An existing folder is fine; an existing non-folder is an error.
Status create_dirs_private(const fs::path& dir);

// The start of the error of a read refused because the regular file holds more than it may:
// "File too large (N bytes, at most M)".
inline constexpr char kFileTooLarge[] = "File too large";

// Reads a whole regular file. Fails on a missing file, a non-regular file (a folder, a FIFO)
// or one larger than `max_bytes` (kFileTooLarge). Opening never blocks on a FIFO. With `follow_links` false a
// symbolic link is refused too (for folders that other programs write into).
Result<std::string> read_file(const fs::path& path,
                              std::uint64_t max_bytes = std::uint64_t{1} << 34,
                              bool follow_links = true);
// read_file of the entry `name` of the open folder `dir_fd` (a link followed), for a pass
// over many files of one folder: the folder's path is not looked up again for each.
Result<std::string> read_file_at(int dir_fd, const std::string& name,
                                 std::uint64_t max_bytes = std::uint64_t{1} << 34);

// A folder opened once. Its operations address entries by name relative to the open folder,
// so a link put in the folder's place afterwards changes nothing, and they never follow an
// entry that is a link.
class Folder {
 public:
  // The error of `open` for a link that is not followed.
  static constexpr char kLinkNotFollowed[] = "Is a symbolic link, not followed";

  // Opens `path` as a folder. With `follow_link` false a symbolic link in the place of `path`
  // itself is refused (kLinkNotFollowed); the folders above it resolve as usual.
  static Result<Folder> open(const fs::path& path, bool follow_link);

  Folder(Folder&& other) noexcept;
  Folder& operator=(Folder&& other) noexcept;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder();

  // Opens the folder `relative` below this one one component at a time, never following a
  // component that is a symbolic link (kLinkNotFollowed), so a link anywhere on the way cannot
  // lead out of this folder. With `create`, a missing component is made (mode 0700). A
  // component ".." is refused.
  Result<Folder> open_below(const fs::path& relative, bool create) const;

  // The names of the entries ("." and ".." left out) in the order the file system gives them.
  Result<std::vector<std::string>> names() const;
  // read_file of the entry `name`, never following a link.
  Result<std::string> read(const std::string& name, std::uint64_t max_bytes) const;
  // Renames the entry `from` to the first of name_for(1), name_for(2), ... name_for(tries)
  // that is free, never replacing an entry; returns the name used. Fails with the system's
  // message, or "No free name" when every candidate is taken.
  Result<std::string> rename_to_free_name(const std::string& from,
                                          const std::function<std::string(unsigned)>& name_for,
                                          unsigned tries = 100) const;
  // Moves the entry `from` to the name `to` of the folder `into` (on the same file system) in
  // one rename, never replacing an entry there. The error text is the system's message.
  Status move_to(const std::string& from, const Folder& into, const std::string& to) const;
  // Makes the folder `name` (mode 0700) and opens it; fails (EEXIST) when anything, a link
  // included, already has that name.
  Result<Folder> make_folder(const std::string& name) const;
  // Removes the entry `name` (a file or a link, never a folder).
  Status remove(const std::string& name) const;
  // Removes the folder `name` when it is empty; fails otherwise, and for anything else.
  Status remove_folder(const std::string& name) const;
  // True when an entry of that name exists (a link counts, whatever it points at).
  bool has(const std::string& name) const;
  // The open folder's descriptor, for the *at() calls on its entries; owned by the Folder.
  int fd() const { return fd_; }

 private:
  explicit Folder(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// Moves the damaged file (or folder) `path` aside in its own folder, under its name followed
// by ".damaged-{UTC time as %Y%m%dT%H%M%SZ}" (and "-2", "-3" ... when that is taken), never
// replacing anything; a regular file gets mode 0600. Returns the new path.
Result<fs::path> move_aside_damaged(const fs::path& path);

// A file that exists but does not open or parse is never replaced in place: this moves it aside
// (see move_aside_damaged) and logs a warning under `log_target` naming where it went and `why`.
// A regular file that cannot even be read right now (permissions, I/O) is not damaged as far as
// anyone can tell: it stays, with an error. Returns the path it went to.
Result<fs::path> set_aside_damaged(const fs::path& path, std::string_view why,
                                   std::string_view log_target);

// The system's message for an errno value ("No such file or directory (os error 2)").
std::string os_error_text(int errnum);

}  // namespace kw
