/*
 * Carries out the program's file work through POSIX calls: reads capped at a size, safe writes,
 * renames that never replace, private folder creation, and the naming, matching and removal of
 * temporary and damaged files. A safe write puts the bytes in a synced temporary file with
 * write_temp_file, renames it into place, then syncs the folder. write_file_atomic replaces the
 * target, while write_new_file takes the first free name through Folder::rename_to_free_name.
 * Folder owns one directory descriptor and works relative to it, so a walk by open_below follows
 * no link. Failures come back as text, mostly built by os_error_text.
 */
#include "common/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <random>
#include <utility>

#include "common/fault_point.h"
#include "common/log.h"

namespace kw {
namespace {

// The loop is needed because write may take fewer bytes than it was offered. An interrupted call
// (EINTR) is retried; any other error stops the loop, and the bytes already written stay in the
// file.
Status write_all(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return err(os_error_text(errno));
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return {};
}

constexpr std::string_view kTempTag = ".tmp-";
// The suffix is 16 lowercase hex digits, the exact form is_temp_file_name requires. Where NAME_MAX
// is 255, the room left for the name is 255 - 1 - 5 - 16 = 233 bytes.
constexpr std::size_t kTempSuffixSize = 16;
// "." + name + ".tmp-" + suffix must stay within the file system's limit of NAME_MAX bytes:
// the most of a target's name a temporary name keeps.
constexpr std::size_t kTempNameRoom = NAME_MAX - 1 - kTempTag.size() - kTempSuffixSize;

std::string random_suffix() {
  // There is one generator per thread, seeded once from random_device, so threads need no lock and
  // never share a sequence.
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  char suffix[kTempSuffixSize + 1];
  // %016llx pads with zeros, so every suffix is exactly 16 characters even when the drawn number
  // is small.
  std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(rng()));
  return suffix;
}

// Reads the whole of an open file under read_file's rules, then closes it.
Result<std::string> read_open_file(int fd, std::uint64_t max_bytes) {
  // Every return below closes fd first, so the caller gives up ownership of the descriptor.
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    int e = errno;
    ::close(fd);
    return err(os_error_text(e));
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    return err(os_error_text(EISDIR));
  }
  // Pipes, devices and sockets are refused. The open flags carry O_NONBLOCK, so such a file cannot
  // block the open before this check.
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return err("Not a regular file");
  }
  // The limit is checked against fstat's size, so an oversized file is refused unread. For
  // example, 70000 bytes against a limit of 65536 gives kFileTooLarge with both numbers.
  if (static_cast<std::uint64_t>(st.st_size) > max_bytes) {
    ::close(fd);
    return err(std::string(kFileTooLarge) + " (" + std::to_string(st.st_size) + " bytes, at most " +
               std::to_string(max_bytes) + ")");
  }
  // One byte more than the file holds: the read that finds its end needs no larger buffer.
  std::string out;
  // For example, a 10-byte file gets an 11-byte buffer: the first read returns 10, the second
  // returns 0 into the spare byte, and the loop ends.
  out.resize(static_cast<std::size_t>(
      std::min<std::uint64_t>(max_bytes, static_cast<std::uint64_t>(st.st_size) + 1)));
  std::size_t got = 0;
  for (;;) {
    // A full buffer grows by 4096 bytes at a time, which serves a file that reports size 0 but has
    // content. Reading never goes past max_bytes, even when the file grew after fstat.
    if (got == out.size()) {
      if (out.size() >= max_bytes) break;
      out.resize(std::min<std::uint64_t>(max_bytes, out.size() + 4096));
    }
    ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      return err(os_error_text(e));
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  // Shrinks the buffer to the bytes actually read, dropping the spare byte.
  out.resize(got);
  return out;
}

// O_NOCTTY keeps a terminal device from becoming the controlling terminal, and O_CLOEXEC keeps the
// descriptor out of child processes.
constexpr int kOpenReadFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

// renameat2 with RENAME_NOREPLACE; where the file system does not offer it, a hard link and
// the removal of the old name (also atomic against replacing), and for a folder, which cannot
// be linked, a check before a plain rename. Returns 0 or the errno value.
int rename_no_replace_at(int from_dir, const char* from, int to_dir, const char* to) {
  if (::renameat2(from_dir, from, to_dir, to, RENAME_NOREPLACE) == 0) return 0;
  // EINVAL, ENOSYS and ENOTSUP mean the call or its flag is unsupported, so the fallbacks are
  // tried. Any other error, EEXIST included, is returned as final.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  // linkat fails with EEXIST when the target exists, so it cannot replace anything. The result of
  // removing the old name is not checked.
  if (::linkat(from_dir, from, to_dir, to, 0) == 0) {
    ::unlinkat(from_dir, from, 0);
    return 0;
  }
  // linkat gives EPERM for a directory, which leads to the check-then-rename path. A target found
  // by the check gives EEXIST, and a stat error other than ENOENT is returned as is.
  if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) return errno;
  struct stat st {};
  if (::fstatat(to_dir, to, &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  if (errno != ENOENT) return errno;
  return ::renameat(from_dir, from, to_dir, to) == 0 ? 0 : errno;
}

// "20240501T093000Z": the current UTC time for names.
std::string utc_name_stamp() {
  std::time_t t = std::time(nullptr);
  std::tm tm {};
  ::gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

}  // namespace

std::string os_error_text(int errnum) {
  // For example, ENOENT gives "No such file or directory (os error 2)" on glibc.
  return std::string(std::strerror(errnum)) + " (os error " + std::to_string(errnum) + ")";
}

namespace {

// The first half of a safe write: the bytes in a fresh temporary file of `dir` named after
// `name`, flushed and synced, with `mode`. Returns the temporary file's path.
Result<fs::path> write_temp_file(const fs::path& dir, const std::string& name,
                                 std::string_view bytes, fs::perms mode) {
  fs::path tmp;
  int fd = -1;
  // A name left by a killed copy of this process (which drew the same numbers) is passed over.
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    // O_EXCL makes open fail with EEXIST on a name that is already taken, so an existing file is
    // never opened. Up to 16 names are tried, and any other error ends the search at once.
    tmp = dir / temp_file_name(name, random_suffix());
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0 && errno != EEXIST) break;
  }
  // errno still holds the last open's error here: EEXIST after 16 taken names, otherwise the error
  // that broke the loop.
  if (fd < 0) return err(os_error_text(errno));
  // The umask may have narrowed the mode; never widen beyond what was asked.
  ::fchmod(fd, static_cast<mode_t>(mode));
  Status s = write_all(fd, bytes);
  // The fsync comes before any rename, so the renamed file holds all the bytes after a crash. A
  // failed close also counts as a failure, and any failure removes the temporary file.
  if (s.ok() && ::fsync(fd) != 0) s = err(os_error_text(errno));
  if (::close(fd) != 0 && s.ok()) s = err(os_error_text(errno));
  if (!s.ok()) {
    ::unlink(tmp.c_str());
    return err(s.error());
  }
  return tmp;
}

}  // namespace

void sync_folder(const fs::path& dir) {
  // This is best effort, and errors are ignored. Syncing the folder makes a rename's new entry
  // durable.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

Status rename_no_replace(const fs::path& from, const fs::path& to) {
  const int e = rename_no_replace_at(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str());
  if (e != 0) return err(os_error_text(e));
  return {};
}

Status write_file_atomic(const fs::path& path, std::string_view bytes, fs::perms mode) {
  fs::path dir = path.parent_path();
  // A bare file name has an empty parent. Using "." keeps the temporary file in the target's
  // folder, so the rename stays within one file system and is atomic.
  if (dir.empty()) dir = ".";
  auto tmp = write_temp_file(dir, path.filename().string(), bytes, mode);
  if (!tmp.ok()) return err(tmp.error());
  fault_point("temporary file written");
  // A plain rename replaces an existing target in one step. On failure the temporary file is
  // removed and the target is left as it was.
  if (::rename(tmp->c_str(), path.c_str()) != 0) {
    const int e = errno;
    ::unlink(tmp->c_str());
    return err(os_error_text(e));
  }
  sync_folder(dir);
  return {};
}

Result<fs::path> write_new_file(const fs::path& dir,
                                const std::function<std::string(unsigned)>& name_for,
                                std::string_view bytes, fs::perms mode) {
  // The temporary file is named after the first choice. rename_to_free_name then tries
  // name_for(1), name_for(2) and so on without replacing, and returns the name it took.
  auto tmp = write_temp_file(dir, name_for(1), bytes, mode);
  if (!tmp.ok()) return err(tmp.error());
  auto folder = Folder::open(dir, /*follow_link=*/true);
  Result<std::string> name = folder.ok()
                                 ? folder->rename_to_free_name(tmp->filename().string(), name_for)
                                 : Result<std::string>(err(folder.error()));
  if (!name.ok()) {
    ::unlink(tmp->c_str());
    return err(name.error());
  }
  sync_folder(dir);
  return dir / *name;
}

Status create_dirs_private(const fs::path& dir) {
  // An empty path is treated as already present.
  if (dir.empty()) return {};
  struct stat st {};
  // stat follows links, so a link to a folder counts as an existing folder. Existing folders keep
  // their mode; only folders made here get 0700.
  if (::stat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {};
    return err(os_error_text(EEXIST));
  }
  fs::path parent = dir.parent_path();
  // Parents are made first, by recursion. The check parent != dir stops at the root, whose parent
  // is itself.
  if (!parent.empty() && parent != dir) {
    Status s = create_dirs_private(parent);
    if (!s.ok()) return s;
  }
  // EEXIST is accepted because another process may make the folder between the stat and the mkdir.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return err(os_error_text(errno));
  return {};
}

Result<std::string> read_file(const fs::path& path, std::uint64_t max_bytes, bool follow_links) {
  int flags = kOpenReadFlags;
  // O_NOFOLLOW refuses only a link in the last component, where open fails with ELOOP. Links in
  // the folders above are still followed.
  if (!follow_links) flags |= O_NOFOLLOW;
  int fd = ::open(path.c_str(), flags);
  if (fd < 0) return err(os_error_text(errno));
  return read_open_file(fd, max_bytes);
}

Result<std::string> read_file_at(int dir_fd, const std::string& name, std::uint64_t max_bytes) {
  // Opens name relative to dir_fd and, unlike Folder::read, follows a link there.
  int fd = ::openat(dir_fd, name.c_str(), kOpenReadFlags);
  if (fd < 0) return err(os_error_text(errno));
  return read_open_file(fd, max_bytes);
}

std::string temp_file_name(std::string_view name, std::string_view suffix) {
  // Names longer than kTempNameRoom are cut. If the byte at the cut is a continuation byte, the
  // cut moves back to the letter's lead byte, and substr leaves that whole letter out.
  if (name.size() > kTempNameRoom) {
    std::size_t cut = kTempNameRoom;
    // Never cut inside a UTF-8 sequence: back up over continuation bytes.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name = name.substr(0, cut);
  }
  std::string out = ".";
  out += name;
  out += kTempTag;
  out += suffix;
  return out;
}

bool is_temp_file_name(std::string_view name) {
  // The shortest accepted name is 22 bytes: the dot, the 5-byte tag and the 16-digit suffix, with
  // an empty target name.
  if (name.size() < 1 + kTempTag.size() + kTempSuffixSize || name[0] != '.') return false;
  const std::string_view suffix = name.substr(name.size() - kTempSuffixSize);
  const std::string_view tag = name.substr(name.size() - kTempSuffixSize - kTempTag.size(),
                                           kTempTag.size());
  if (tag != kTempTag) return false;
  for (char c : suffix) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

bool is_temp_file_of(std::string_view name, std::string_view target) {
  // Rebuilds the temporary name from target and the suffix that was found, so a long target is cut
  // the same way it was cut when the file was written.
  return is_temp_file_name(name) &&
         name == temp_file_name(target, name.substr(name.size() - kTempSuffixSize));
}

std::optional<TempFileTarget> temp_file_target(std::string_view temp_name) {
  if (!is_temp_file_name(temp_name)) return std::nullopt;
  TempFileTarget target;
  // The target name is whatever lies between the leading dot and the tag.
  target.name = temp_name.substr(1, temp_name.size() - 1 - kTempTag.size() - kTempSuffixSize);
  // temp_file_name keeps at most kTempNameRoom bytes of the name, and backs up over at most
  // three continuation bytes of a letter it would cut.
  target.maybe_cut = target.name.size() + 3 >= kTempNameRoom;
  return target;
}

std::size_t remove_stale_temp_files(const fs::path& dir,
                                    const std::function<bool(std::string_view)>& ours) {
  auto folder = Folder::open(dir, /*follow_link=*/true);
  if (!folder.ok()) return 0;
  auto names = folder->names();
  if (!names.ok()) return 0;
  std::size_t removed = 0;
  for (const auto& name : *names) {
    // ours lets the caller decide which temporary files are its own. A folder that cannot be
    // opened or listed gives 0.
    if (!is_temp_file_name(name) || !ours(name)) continue;
    // A write leaves a regular file; anything else under such a name was put there by another.
    struct stat st {};
    if (::fstatat(folder->fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode)) {
      continue;
    }
    // A removal that fails is skipped and not counted.
    if (folder->remove(name).ok()) ++removed;
  }
  return removed;
}

Result<Folder> Folder::open(const fs::path& path, bool follow_link) {
  int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  if (!follow_link) flags |= O_NOFOLLOW;
  int fd = ::open(path.c_str(), flags);
  if (fd < 0) {
    const int e = errno;
    // A link refused by O_NOFOLLOW fails with ELOOP, or with ENOTDIR under O_DIRECTORY.
    if (!follow_link && (e == ELOOP || e == ENOTDIR)) {
      struct stat st {};
      // The lstat confirms that the last component really is a link; otherwise the open's own
      // errno is reported.
      if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        return err(kLinkNotFollowed);
      }
    }
    return err(os_error_text(e));
  }
  return Folder(fd);
}

Result<Folder> Folder::open_below(const fs::path& relative, bool create) const {
  // The walk works on a duplicate, so it can close descriptors as it goes while this Folder stays
  // open. An empty relative path returns a duplicate of this folder.
  int current = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  if (current < 0) return err(os_error_text(errno));
  Folder walked(current);
  for (const fs::path& part : relative) {
    const std::string name = part.string();
    if (name.empty() || name == ".") continue;
    // A ".." or rooted part could lead out of the folder, so it fails with EINVAL before it is
    // opened.
    if (name == ".." || part.has_root_path()) return err(os_error_text(EINVAL));
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int next = ::openat(walked.fd_, name.c_str(), flags);
    // With create, a missing part is made with 0700 and opened again. EEXIST from mkdirat is
    // accepted for when another process made it first.
    if (next < 0 && errno == ENOENT && create) {
      if (::mkdirat(walked.fd_, name.c_str(), 0700) != 0 && errno != EEXIST) {
        return err(os_error_text(errno));
      }
      next = ::openat(walked.fd_, name.c_str(), flags);
    }
    if (next < 0) {
      const int e = errno;
      // A link refused by O_NOFOLLOW fails with ELOOP, or with ENOTDIR under O_DIRECTORY.
      struct stat st {};
      if ((e == ELOOP || e == ENOTDIR) &&
          ::fstatat(walked.fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
        return err(kLinkNotFollowed);
      }
      return err(os_error_text(e));
    }
    // The move assignment closes the previous level's descriptor.
    walked = Folder(next);
  }
  return walked;
}

// other is left holding -1, so only one object ever closes the descriptor.
Folder::Folder(Folder&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

Folder::~Folder() {
  if (fd_ >= 0) ::close(fd_);
}

Result<std::vector<std::string>> Folder::names() const {
  // The listing gets its own descriptor: closedir closes it.
  int fd = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return err(os_error_text(errno));
  DIR* d = ::fdopendir(fd);
  if (d == nullptr) {
    int e = errno;
    ::close(fd);
    return err(os_error_text(e));
  }
  std::vector<std::string> out;
  for (;;) {
    // errno is cleared before each readdir because a null return means either the end or an error;
    // only a non-zero errno marks an error.
    errno = 0;
    const dirent* entry = ::readdir(d);
    if (entry == nullptr) break;
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    // Names come in readdir's order, unsorted, with "." and ".." left out.
    out.emplace_back(name);
  }
  const int e = errno;
  ::closedir(d);
  if (e != 0) return err(os_error_text(e));
  return out;
}

Result<std::string> Folder::read(const std::string& name, std::uint64_t max_bytes) const {
  // With O_NOFOLLOW, a link under name is refused rather than read through.
  int fd = ::openat(fd_, name.c_str(), kOpenReadFlags | O_NOFOLLOW);
  if (fd < 0) return err(os_error_text(errno));
  return read_open_file(fd, max_bytes);
}

Result<std::string> Folder::rename_to_free_name(
    const std::string& from, const std::function<std::string(unsigned)>& name_for,
    unsigned tries) const {
  // For example, if name_for(1) exists and name_for(2) is free, the result is name_for(2).
  // ENOTEMPTY counts like EEXIST, since renaming a folder onto a non-empty one can report it.
  for (unsigned n = 1; n <= tries; ++n) {
    const std::string to = name_for(n);
    const int e = rename_no_replace_at(fd_, from.c_str(), fd_, to.c_str());
    if (e == 0) return to;
    if (e != EEXIST && e != ENOTEMPTY) return err(os_error_text(e));
  }
  // Reached only when every one of the tries names was taken.
  return err("No free name");
}

Status Folder::move_to(const std::string& from, const Folder& into, const std::string& to) const {
  const int e = rename_no_replace_at(fd_, from.c_str(), into.fd_, to.c_str());
  if (e != 0) return err(os_error_text(e));
  return {};
}

Result<Folder> Folder::make_folder(const std::string& name) const {
  // Fails when name already exists, so an existing folder is never reused.
  if (::mkdirat(fd_, name.c_str(), 0700) != 0) return err(os_error_text(errno));
  const int fd = ::openat(fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    const int e = errno;
    ::unlinkat(fd_, name.c_str(), AT_REMOVEDIR);  // what was just made, while still empty
    return err(os_error_text(e));
  }
  return Folder(fd);
}

Status Folder::remove(const std::string& name) const {
  // Without AT_REMOVEDIR, unlinkat removes files and links but not folders; remove_folder removes
  // only an empty folder.
  if (::unlinkat(fd_, name.c_str(), 0) != 0) return err(os_error_text(errno));
  return {};
}

Status Folder::remove_folder(const std::string& name) const {
  if (::unlinkat(fd_, name.c_str(), AT_REMOVEDIR) != 0) return err(os_error_text(errno));
  return {};
}

bool Folder::has(const std::string& name) const {
  struct stat st {};
  // A link counts as present even when its target is missing, and any stat failure reads as
  // absent.
  return ::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

Result<fs::path> move_aside_damaged(const fs::path& path) {
  fs::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  auto folder = Folder::open(dir, /*follow_link=*/true);
  if (!folder.ok()) return err(folder.error());
  const std::string name = path.filename().string();
  // For example, vault.json becomes vault.json.damaged-<stamp>, or vault.json.damaged-<stamp>-2
  // when that name is taken.
  const std::string base = name + ".damaged-" + utc_name_stamp();
  auto moved = folder->rename_to_free_name(
      name, [&base](unsigned n) { return n == 1 ? base : base + "-" + std::to_string(n); });
  if (!moved.ok()) return err(moved.error());
  const fs::path to = dir / *moved;
  struct stat st {};
  // lstat is used so that a moved link is not followed to chmod some other file. A failed chmod is
  // ignored, and the move still counts as done.
  if (::lstat(to.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    ::chmod(to.c_str(), static_cast<mode_t>(kPrivateFileMode));
  }
  return to;
}

Result<fs::path> set_aside_damaged(const fs::path& path, std::string_view why,
                                   std::string_view log_target) {
  const std::string shown = path.filename().string();
  struct stat st {};
  // A missing path fails here, before anything is moved.
  if (::lstat(path.c_str(), &st) != 0) return err(os_error_text(errno));
  if (S_ISREG(st.st_mode)) {
    // A regular file that cannot be opened for reading stays where it is, and the open's error is
    // returned; the descriptor is only opened and then closed.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return err(os_error_text(errno));
    ::close(fd);
  }
  auto moved = move_aside_damaged(path);
  if (!moved.ok()) return err(moved.error());
  // The warning carries the file name, the new path and the reason both in its text and as
  // separate fields.
  log::warn(log_target, "Damaged " + shown + " moved aside to " + moved->string() + ": " +
                            std::string(why),
            {{"file", shown}, {"moved_to", moved->string()}, {"error", std::string(why)}});
  return moved;
}

}  // namespace kw
