#pragma once
#include <filesystem>
#include <string>

namespace kw::test {

// The fresh temporary folder of the running test, and its parts: "home" (HOME and
// USERPROFILE), "work" (the working directory).
std::filesystem::path temp_root();
std::filesystem::path home_dir();
std::filesystem::path work_dir();
// The repository, for fixtures and shipped resources.
std::filesystem::path source_dir();
// An X display name (":<n>") that no X server on this machine serves.
std::string unused_x_display();

}  // namespace kw::test
