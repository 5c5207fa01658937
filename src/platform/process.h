#pragma once
// Process services: the executable's own path, the process table, starting a program, the
// device name.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"

namespace kw::platform {

// The path of the running executable (/proc/self/exe).
Result<std::filesystem::path> executable_path();

// This process's id.
int current_pid();

struct ProcessInfo {
  int pid = 0;
  std::string exe_name;  // the file name of the process's executable
};

// The process table, read from /proc. Processes whose executable cannot be read are skipped.
class ProcessTable {
 public:
  virtual ~ProcessTable() = default;
  virtual std::vector<ProcessInfo> list() = 0;
};
ProcessTable& system_process_table();

// Starts `program` as a new process with the given arguments (posix_spawn); returns its pid.
Result<int> spawn_process(const std::filesystem::path& program,
                          const std::vector<std::string>& args = {});

// The name of this computer: COMPUTERNAME if set (even empty), else the host name, else
// "Unknown device". A value that is not valid UTF-8 gives "Unknown device": the name is stored
// in JSON records, which hold only UTF-8 text.
std::string device_name();
// The same rule over given values (nothing for an unset variable or an unknown host name).
std::string device_name_from(const std::optional<std::string>& computername,
                             const std::optional<std::string>& host_name);

}  // namespace kw::platform
