#pragma once
// File helpers every subsystem uses. Every file the program writes goes through
// write_file_atomic: a crash leaves either the old file or the new one, never a torn one.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/result.h"

namespace kw {

namespace fs = std::filesystem;

inline constexpr fs::perms kPrivateFileMode = fs::perms::owner_read | fs::perms::owner_write;
inline constexpr fs::perms kPrivateDirMode = fs::perms::owner_all;

// Writes `bytes` to a temporary file in the target's folder, flushes and fsyncs it, renames it
// over `path` and fsyncs the folder. The file gets `mode` (0600 unless told otherwise). The
// parent folder must exist. The error text is the system's message, without any prefix.
Status write_file_atomic(const fs::path& path, std::string_view bytes,
                         fs::perms mode = kPrivateFileMode);

// Creates `dir` and every missing folder above it; folders it creates get mode 0700.
// An existing folder is fine; an existing non-folder is an error.
Status create_dirs_private(const fs::path& dir);

// Reads a whole regular file. Fails on a missing file, a non-regular file (a folder, a FIFO)
// or one larger than `max_bytes`. Opening never blocks on a FIFO. With `follow_links` false a
// symbolic link is refused too (for folders that other programs write into).
Result<std::string> read_file(const fs::path& path,
                              std::uint64_t max_bytes = std::uint64_t{1} << 34,
                              bool follow_links = true);

// The system's message for an errno value ("No such file or directory (os error 2)").
std::string os_error_text(int errnum);

}  // namespace kw
