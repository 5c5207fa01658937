/*
 * Makes folders refuse changes, and runs test code where permission bits bind, choosing the means
 * by the effective user id. For an ordinary user, Unremovable sets the folder to mode 0500. For
 * root, which passes permission checks, it sets the immutable attribute through the file-attribute
 * ioctls in change_immutable. Its destructor undoes whichever one it applied. When root,
 * run_unprivileged forks: the child hands the tree to another user, lets that user through the
 * folders above it up to the test root, drops its ids, runs the body and sends a tagged answer
 * back through a pipe. clear_immutable_below removes attributes that a test left set.
 */
#include "support/write_protect.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "support/test_env.h"

namespace kw::test {
namespace {

namespace fs = std::filesystem;

std::string errno_text(int e) { return std::strerror(e); }

// Names the file system holding p for a skip message. A few statfs type numbers map to names, any
// other type prints as hex, and a failed statfs gives "unknown".
std::string file_system_of(const fs::path& p) {
  struct statfs st {};
  if (::statfs(p.c_str(), &st) != 0) return "unknown";
  switch (static_cast<unsigned long>(st.f_type)) {
    case 0xEF53: return "ext2/3/4";
    case 0x01021994: return "tmpfs";
    case 0x794C7630: return "overlayfs";
    case 0x9123683E: return "btrfs";
    case 0x58465342: return "xfs";
    default: {
      char hex[32];
      std::snprintf(hex, sizeof hex, "0x%lX", static_cast<unsigned long>(st.f_type));
      return hex;
    }
  }
}

// Sets or clears the immutable attribute of a folder or regular file (never through a link).
// Returns 0, or the errno of the failure; `had` tells whether it was set before.
int change_immutable(const fs::path& p, bool set, bool* had = nullptr) {
  // O_NOFOLLOW makes a link fail instead of being followed. O_NONBLOCK keeps the open from waiting
  // on a special file. Read-only access is enough for the flag ioctls.
  const int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  int flags = 0;
  int result = 0;
  // All flags are read first, so that only the immutable bit changes and every other flag is
  // written back as it was.
  if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
    result = errno;
  } else {
    if (had) *had = (flags & FS_IMMUTABLE_FL) != 0;
    const int wanted = set ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    // The write is skipped when the bit already has the wanted value.
    if (wanted != flags && ::ioctl(fd, FS_IOC_SETFLAGS, &wanted) != 0) result = errno;
  }
  ::close(fd);
  return result;
}

// In the child, still as root: `tree` and what lies below it go to the user, and the test's
// folders above it let the user through.
std::string hand_over(const fs::path& tree, uid_t uid, gid_t gid) {
  std::error_code ec;
  // lchown changes the entry itself, so a link inside the tree is handed over but what it points
  // to is not.
  if (::lchown(tree.c_str(), uid, gid) != 0) {
    return "cannot hand " + tree.string() + " to user id " + std::to_string(uid) + ": " +
           errno_text(errno);
  }
  // Stops at the first failed chown. A listing error ends the loop and is reported just after it.
  for (fs::recursive_directory_iterator it(tree, ec), end; !ec && it != end; it.increment(ec)) {
    if (::lchown(it->path().c_str(), uid, gid) != 0) {
      return "cannot hand " + it->path().string() + " to user id " + std::to_string(uid) + ": " +
             errno_text(errno);
    }
  }
  if (ec) return "cannot list " + tree.string() + ": " + ec.message();
  const fs::path root = temp_root();
  // Climbs from the tree's parent toward the file system root. Each folder that still lies inside
  // temp_root gets search permission for other users, so that the dropped user can reach the tree.
  for (fs::path p = tree.parent_path(); !p.empty(); p = p.parent_path()) {
    // When the mismatch reaches root.end(), root is a prefix of p, so p is root or below it. For
    // example, root /tmp/t and p /tmp leave root's last component unmatched, which ends the climb.
    const auto [end, _] = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
    if (end != root.end()) break;  // above the test's temporary folder
    struct stat st {};
    // Keeps the existing mode bits and adds only search for others; others get no read permission.
    if (::stat(p.c_str(), &st) != 0 || ::chmod(p.c_str(), (st.st_mode & 07777) | S_IXOTH) != 0) {
      return "cannot open " + p.string() + " to other users: " + errno_text(errno);
    }
    // The parent of the root folder is the root folder itself, so this ends the climb there.
    if (p == p.parent_path()) break;
  }
  return {};
}

// Order matters: the supplementary groups and the group id can only be changed while still root,
// so setuid comes last.
std::string drop_to(uid_t uid, gid_t gid) {
  if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) {
    return "cannot drop to user id " + std::to_string(uid) + ": " + errno_text(errno);
  }
  // Checks that the drop is permanent: if setuid(0) succeeds, root can be regained.
  if (::geteuid() != uid || ::setuid(0) == 0) {
    return "the user id " + std::to_string(uid) + " did not stick";
  }
  return {};
}

// Writes all of text, resuming after partial writes and retrying on EINTR. Any other failure, or a
// write of zero bytes, gives up silently.
void write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

// Records the folder's mode before changing anything, so the destructor can restore it. On any
// failure why_not_ is set and neither flag is, so active() stays false.
Unremovable::Unremovable(fs::path dir) : dir_(std::move(dir)) {
  struct stat st {};
  if (::stat(dir_.c_str(), &st) != 0) {
    why_not_ = "cannot look at " + dir_.string() + ": " + errno_text(errno);
    return;
  }
  mode_ = st.st_mode & 07777;
  if (::geteuid() == 0) {
    // Root passes every permission check; only the attribute binds it.
    if (const int e = change_immutable(dir_, true); e != 0) {
      why_not_ = "cannot set the immutable attribute on " + dir_.string() + " (file system " +
                 file_system_of(dir_) + "): " + errno_text(e);
      return;
    }
    immutable_ = true;
  } else if (::chmod(dir_.c_str(), 0500) == 0) {
    read_only_ = true;
  } else {
    why_not_ = "cannot make " + dir_.string() + " read-only: " + errno_text(errno);
  }
}

// Undoes only what the constructor applied, ignoring errors. It works on dir_, which moved_to may
// have changed.
Unremovable::~Unremovable() {
  if (immutable_) (void)change_immutable(dir_, false);
  if (read_only_) (void)::chmod(dir_.c_str(), mode_);
}

// The answer from the child is one tag byte, R for a result or S for a reason to skip, followed by
// the text.
UnprivilegedRun run_unprivileged(const fs::path& tree, const std::function<std::string()>& body) {
  UnprivilegedRun run;
  if (::geteuid() != 0) {
    run.ran = true;
    run.output = body();
    return run;
  }
  // Fallback ids, used when the password database has no nobody entry.
  uid_t uid = 65534;
  gid_t gid = 65534;
  if (const passwd* pw = ::getpwnam("nobody")) {
    uid = pw->pw_uid;
    gid = pw->pw_gid;
  }
  int fds[2];
  // O_CLOEXEC keeps the pipe out of any program the body starts.
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    run.why_not = "no pipe for the unprivileged child: " + errno_text(errno);
    return run;
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    run.why_not = "cannot start the unprivileged child: " + errno_text(errno);
    ::close(fds[0]);
    ::close(fds[1]);
    return run;
  }
  if (pid == 0) {
    ::close(fds[0]);
    std::string problem = hand_over(tree, uid, gid);
    if (problem.empty()) problem = drop_to(uid, gid);
    // The body runs only if handing over and dropping both worked. Otherwise the problem travels
    // back as a skip reason.
    write_all(fds[1], problem.empty() ? "R" + body() : "S" + problem);
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string answer;
  char buf[4096];
  // Reads until end of file, which arrives once the child exits. The parent closed its own write
  // end first; otherwise the read would never see end of file.
  for (;;) {
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    answer.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child that crashed, exited non-zero or wrote nothing counts as a run whose output names the
  // wait status, so the caller's assertions on the output fail.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || answer.empty()) {
    // Not a reason to skip: the body failed, and the caller's assertions show it.
    run.ran = true;
    run.output = "<the unprivileged child ended abnormally, wait status " +
                 std::to_string(status) + ">";
    return run;
  }
  // The first byte picks the field. For example, "Sno user" gives ran false and why_not "no user".
  run.ran = answer[0] == 'R';
  (run.ran ? run.output : run.why_not) = answer.substr(1);
  return run;
}

// Counts only entries whose attribute was both set and cleared. Entries that cannot be opened, or
// whose flags cannot be read, are skipped silently.
int clear_immutable_below(const fs::path& root) {
  int cleared = 0;
  const auto clear = [&cleared](const fs::path& p) {
    bool had = false;
    if (change_immutable(p, false, &had) == 0 && had) ++cleared;
  };
  std::error_code ec;
  // symlink_status keeps a link named root from being followed. A missing path or a non-folder
  // returns 0.
  if (!fs::is_directory(fs::symlink_status(root, ec))) return 0;
  clear(root);
  // skip_permission_denied keeps unreadable folders from ending the walk. Any other listing error
  // ends the walk with the count so far.
  for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec),
       end;
       !ec && it != end; it.increment(ec)) {
    const auto type = it->symlink_status(ec).type();
    // Only folders and regular files are touched. Links are never followed.
    if (type == fs::file_type::directory || type == fs::file_type::regular) clear(it->path());
  }
  return cleared;
}

}  // namespace kw::test
