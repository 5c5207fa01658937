#pragma once
// For fuzz targets whose reader takes a file of the data folder: a private data folder made
// once per run (USERPROFILE points at a fresh temporary folder), and a plain write of the input
// into one of its files. The program's log lines go nowhere, so they do not slow the run.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace kw::fuzz {

// Where the folder is made: memory-backed when the system offers it (a file per input on disk
// slows the run many times over), else the temporary folder.
inline std::filesystem::path fuzz_temp_root() {
  std::error_code ec;
  if (std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0) {
    return "/dev/shm";
  }
  return std::filesystem::temp_directory_path();
}

inline std::filesystem::path& fuzz_root() {
  static std::filesystem::path root;
  return root;
}

inline std::filesystem::path fuzz_data_folder() {
  static const std::filesystem::path folder = [] {
    std::string templ = (fuzz_temp_root() / "kwfuzz-XXXXXX").string();
    if (::mkdtemp(templ.data()) == nullptr) std::abort();
    fuzz_root() = templ;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(fuzz_root(), ec);
    });
    ::setenv("USERPROFILE", templ.c_str(), 1);
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    std::filesystem::create_directories(std::filesystem::path(templ) / ".keepwell");
    return std::filesystem::path(templ) / ".keepwell";
  }();
  return folder;
}

// Writes the input into the file. A reader that met the previous input as a damaged file moved
// it aside ("<name>.damaged-<time>"); those copies are removed first, so the folder stays small.
inline void put_data_file(const std::filesystem::path& relative, std::string_view bytes) {
  const std::filesystem::path path = fuzz_data_folder() / relative;
  std::filesystem::create_directories(path.parent_path());
  const std::string damaged = path.filename().string() + ".damaged-";
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(path.parent_path(), ec)) {
    if (e.path().filename().string().starts_with(damaged)) std::filesystem::remove_all(e.path(), ec);
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::abort();
}

}  // namespace kw::fuzz
