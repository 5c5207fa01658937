#pragma once
// Where the program looks for updates. The publisher's address is built in; the optional file
// "updater.json" in the data folder may point the check at another server (a mirror, or a
// test's own). It can change nothing else: every download must still carry the publisher's
// signature, which no setting replaces.

#include <filesystem>

#include "updater/updater.h"

namespace kw::app {

inline constexpr char kUpdaterSettingsFile[] = "updater.json";

// <data folder>/updater.json.
std::filesystem::path updater_settings_path();

// The built-in settings, with "base_url" taken from the file when it holds an https:// text.
// A missing file is normal; a file that cannot be used is logged (target keepwell::updater) and
// the built-in address stays.
updater::UpdaterSettings load_updater_settings();

}  // namespace kw::app
