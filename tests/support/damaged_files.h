#pragma once
// The copies of a damaged file that were moved aside beside it ("<name>.damaged-<UTC time>").

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace kw::test {

inline std::vector<std::filesystem::path> damaged_copies(const std::filesystem::path& file) {
  std::vector<std::filesystem::path> out;
  const std::string prefix = file.filename().string() + ".damaged-";
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(file.parent_path(), ec)) {
    if (e.path().filename().string().starts_with(prefix)) out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace kw::test
