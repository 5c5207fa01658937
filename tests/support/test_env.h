#pragma once
#include <filesystem>

namespace kw::test {

// The fresh temporary folder of the running test, and its parts: "home" (HOME and
// USERPROFILE), "work" (the working directory).
std::filesystem::path temp_root();
std::filesystem::path home_dir();
std::filesystem::path work_dir();
// The repository, for fixtures and shipped resources.
std::filesystem::path source_dir();

}  // namespace kw::test
