// Where the update check goes: the built-in address unless the data folder's updater.json names
// another https:// server; nothing else about the updater can be changed there.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/update_settings.h"
#include "common/files.h"
#include "common/log.h"
#include "platform/paths.h"

namespace kw::app {
namespace {

namespace fs = std::filesystem;

TEST(UpdaterSettingsFile, OnlyAnHttpsBaseUrlIsTaken) {
  const updater::UpdaterSettings defaults;
  EXPECT_EQ(load_updater_settings().base_url, defaults.base_url);  // no file

  int warnings = 0;
  // Only Warn records are counted; the sink in place before is kept so that it can be put back
  // once the cases have run.
  auto previous = log::set_sink([&](const log::Record& r) {
    if (r.level == log::Level::Warn) ++warnings;
  });
  // The data folder has to exist before write_file_atomic can put updater.json into it.
  ASSERT_TRUE(create_dirs_private(platform::data_dir()).ok());
  struct Case {
    const char* text;
    std::string base_url;
    int warns;
  };
  const Case cases[] = {
      {R"({"base_url": "https://mirror.example:8443/keepwell"})", "https://mirror.example:8443/keepwell", 0},
      {R"({"other": 1})", defaults.base_url, 0},
      {R"({"base_url": "http://plain.example"})", defaults.base_url, 1},
      {R"({"base_url": 5})", defaults.base_url, 1},
      {R"({"base_url": "https://a", "base_url": "https://b"})", defaults.base_url, 1},
      {R"(["https://a"])", defaults.base_url, 1},
      {"not json", defaults.base_url, 1},
  };
  for (const Case& c : cases) {
    // Reset for each case so that the expected count belongs to that file alone.
    warnings = 0;
    ASSERT_TRUE(write_file_atomic(updater_settings_path(), c.text).ok());
    const updater::UpdaterSettings s = load_updater_settings();
    EXPECT_EQ(s.base_url, c.base_url) << c.text;
    // public_key stays the built-in one in every case, even when base_url is taken from the file.
    EXPECT_EQ(s.public_key, defaults.public_key) << c.text;
    EXPECT_EQ(warnings, c.warns) << c.text;
  }
  log::set_sink(previous);
}

}  // namespace
}  // namespace kw::app
