#include "app/update_settings.h"

#include <system_error>

#include "common/files.h"
#include "common/log.h"
#include "common/strict_json.h"
#include "platform/paths.h"

namespace kw::app {
namespace {

// This is 65536 bytes; read_file refuses a larger file without reading it.
constexpr std::uint64_t kMaxSettingsBytes = 64 * 1024;

void ignore_file(const std::string& why) {
  log::warn(updater::kLogTarget, "Ignoring " + updater_settings_path().string() + ": " + why);
}

}  // namespace

std::filesystem::path updater_settings_path() {
  return platform::data_dir() / kUpdaterSettingsFile;
}

updater::UpdaterSettings load_updater_settings() {
  updater::UpdaterSettings settings;
  const std::filesystem::path path = updater_settings_path();
  std::error_code ec;
  // The error_code form never throws. A path that cannot be checked counts as missing and is not
  // logged.
  if (!std::filesystem::exists(path, ec)) return settings;

  auto text = read_file(path, kMaxSettingsBytes);
  if (!text.ok()) {
    ignore_file(text.error());
    return settings;
  }
  auto doc = parse_strict(*text);
  if (!doc.ok()) {
    ignore_file(doc.error());
    return settings;
  }
  if (!doc->is_object()) {
    ignore_file("expected an object");
    return settings;
  }
  auto it = doc->find("base_url");
  // An object with no base_url keeps the built-in address and logs no warning.
  if (it == doc->end()) return settings;
  if (!it->is_string() || !it->get_ref<const std::string&>().starts_with("https://")) {
    ignore_file("base_url must be an https:// address");
    return settings;
  }
  settings.base_url = it->get<std::string>();
  return settings;
}

}  // namespace kw::app
