/*
 * Linux process services built on /proc, posix_spawn and gethostname. ProcProcessTable scans the
 * numeric /proc entries and resolves each one's exe link, and system_process_table hands out one
 * static instance of it. device_name gathers COMPUTERNAME and the host name and leaves the choice
 * to device_name_from, so the rule can be tested with given values.
 */
#include "platform/process.h"

#include <spawn.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "common/files.h"
#include "common/strict_json.h"
#include "platform/env.h"

extern char** environ;

namespace kw::platform {
namespace {

class ProcProcessTable final : public ProcessTable {
 public:
  std::vector<ProcessInfo> list() override {
    std::vector<ProcessInfo> out;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator("/proc", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
      const std::string name = it->path().filename().string();
      // Only all-digit names are process folders; "self" and the other entries are skipped.
      if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::error_code lec;
      auto exe = std::filesystem::read_symlink(it->path() / "exe", lec);
      // An unreadable link (no permission, or no executable) drops the process from the list.
      if (lec) continue;
      std::string file = exe.filename().string();
      // A replaced executable reads as "name (deleted)".
      static const std::string kDeleted = " (deleted)";
      // The strict > keeps a name that is exactly " (deleted)" from shrinking to empty; "foo
      // (deleted)" becomes "foo".
      if (file.size() > kDeleted.size() && file.ends_with(kDeleted)) {
        file.resize(file.size() - kDeleted.size());
      }
      out.push_back({std::atoi(name.c_str()), file});
    }
    return out;
  }
};

}  // namespace

Result<std::filesystem::path> executable_path() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return err(ec.message());
  return p;
}

int current_pid() { return static_cast<int>(::getpid()); }

ProcessTable& system_process_table() {
  static ProcProcessTable table;
  return table;
}

Result<int> spawn_process(const std::filesystem::path& program,
                          const std::vector<std::string>& args) {
  std::vector<std::string> storage;
  storage.push_back(program.string());
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into storage, which must outlive the posix_spawn call; argv[0] is the program
  // path.
  for (auto& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  // posix_spawn returns the error number itself rather than setting errno.
  if (rc != 0) return err(os_error_text(rc));
  return static_cast<int>(pid);
}

std::string device_name_from(const std::optional<std::string>& computername,
                             const std::optional<std::string>& host_name) {
  static const std::string kUnknown = "Unknown device";
  // A set COMPUTERNAME wins even when it is empty or invalid; it never falls through to the host
  // name.
  if (computername) return is_valid_utf8(*computername) ? *computername : kUnknown;
  if (host_name && !host_name->empty() && is_valid_utf8(*host_name)) return *host_name;
  return kUnknown;
}

std::string device_name() {
  std::optional<std::string> host;
  char buf[256];
  if (::gethostname(buf, sizeof buf) == 0) {
    // gethostname may leave a truncated name unterminated, so the last byte is forced to zero.
    buf[sizeof buf - 1] = '\0';
    host = std::string(buf);
  }
  return device_name_from(get_env("COMPUTERNAME"), host);
}

}  // namespace kw::platform
