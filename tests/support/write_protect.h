#pragma once
// Files and folders that refuse changes, for the tests of what the program does when it cannot
// change one. Permission bits do not bind root, and the tests also run as root: for root a
// folder is made immutable (which binds root too), or the code under test runs in a child
// process under an unprivileged user id. Where neither can be had here, each says why, for the
// test's skip message.

#include <filesystem>
#include <functional>
#include <string>

namespace kw::test {

// While alive, no entry inside `dir` can be added, removed or renamed: a read-only folder for
// an ordinary user; for root the immutable attribute, which the file system must keep (ext4 does,
// tmpfs does not). The attribute is cleared when the guard goes, and the test main clears any
// that a test left below its temporary folder.
class Unremovable {
 public:
  explicit Unremovable(std::filesystem::path dir);
  ~Unremovable();
  Unremovable(const Unremovable&) = delete;
  Unremovable& operator=(const Unremovable&) = delete;

  bool active() const { return immutable_ || read_only_; }
  // Why the folder could not be protected (empty while active).
  const std::string& why_not() const { return why_not_; }
  // The folder was moved (with the folder above it): the guard follows it.
  void moved_to(std::filesystem::path dir) { dir_ = std::move(dir); }

 private:
  std::filesystem::path dir_;
  bool immutable_ = false;
  bool read_only_ = false;
  unsigned mode_ = 0;
  std::string why_not_;
};

struct UnprivilegedRun {
  bool ran = false;
  std::string output;   // what the body returned
  std::string why_not;  // why it could not run (when !ran)
};

// Runs `body` where permission bits bind: in this process for an ordinary user; for root in a
// child process that first hands `tree` (and what lies below it) to the unprivileged user
// "nobody", lets it through the test's folders above `tree`, and drops to its user and group
// ids. The body's text comes back to the caller, which makes its assertions here.
UnprivilegedRun run_unprivileged(const std::filesystem::path& tree,
                                 const std::function<std::string()>& body);

// Clears the immutable attribute of `root` and of every entry below it; returns how many had it.
int clear_immutable_below(const std::filesystem::path& root);

}  // namespace kw::test
