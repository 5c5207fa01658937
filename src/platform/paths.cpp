/*
 * Works out the program's folders from environment variables, the working folder, the executable's
 * location and Qt's standard paths. Environment values pass through utf8_env, which treats invalid
 * UTF-8 as unset, or non_empty_env, which also treats an empty value as unset. data_dir uses the
 * first and local_app_data the second. shipped_data_dir takes the candidate list from
 * shipped_data_folders and returns the first one that exists.
 */
#include "platform/paths.h"

#include <optional>
#include <string>
#include <system_error>

#include <QDir>
#include <QStandardPaths>
#include <QString>

#include "common/strict_json.h"
#include "platform/env.h"
#include "platform/process.h"

namespace kw::platform {
namespace {

std::optional<std::string> utf8_env(const char* name) {
  auto v = get_env(name);
  if (v && !is_valid_utf8(*v)) return std::nullopt;
  return v;
}

std::optional<std::string> non_empty_env(const char* name) {
  auto v = utf8_env(name);
  if (v && v->empty()) return std::nullopt;
  return v;
}

// The parent folder, or nothing for "/" and a bare name.
std::optional<std::filesystem::path> parent_of(const std::filesystem::path& p) {
  // parent_path of "/" is "/" itself, so without this check the root would count as its own
  // parent.
  if (!p.has_relative_path()) return std::nullopt;
  auto parent = p.parent_path();
  // A bare name such as "keepwell" has an empty parent_path.
  if (parent.empty()) return std::nullopt;
  return parent;
}

}  // namespace

std::vector<std::filesystem::path> shipped_data_folders() {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  auto cwd = std::filesystem::current_path(ec);
  // A failed or empty current_path falls back to ".", so this first entry is always present and
  // shipped_data_dir can rely on front().
  out.push_back((ec || cwd.empty() ? std::filesystem::path(".") : cwd) / "data");
  if (auto exe = executable_path()) {
    if (auto dir = parent_of(*exe)) {
      out.push_back(*dir / "data");
      if (auto up1 = parent_of(*dir)) {
        // For /src/build/preset/keepwell, dir is /src/build/preset, up1 is /src/build and up2 is
        // /src, giving /src/data.
        if (auto up2 = parent_of(*up1)) out.push_back(*up2 / "data");
      }
    }
  }
  return out;
}

std::filesystem::path shipped_data_dir() {
  const auto folders = shipped_data_folders();
  for (const auto& folder : folders) {
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return folder;
  }
  return folders.front();
}

std::filesystem::path data_dir() {
  if (auto up = utf8_env("USERPROFILE")) return std::filesystem::path(*up) / ".keepwell";
  if (auto home = utf8_env("HOME")) return std::filesystem::path(*home) / ".keepwell";
  return std::filesystem::path("data");
}

std::filesystem::path local_app_data() {
  if (auto v = non_empty_env("LOCALAPPDATA")) return *v;
  if (auto v = non_empty_env("XDG_DATA_HOME")) return *v;
  if (auto home = non_empty_env("HOME")) return std::filesystem::path(*home) / ".local" / "share";
  return {};
}

std::filesystem::path download_dir() {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The XDG user directory as its configuration names it (Qt falls back to ~/Downloads).
  const QString xdg = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  if (!xdg.isEmpty()) {
    const fs::path dir(xdg.toStdString());
    if (fs::is_directory(dir, ec)) return dir;
  }
  const fs::path home(QDir::homePath().toStdString());
  if (fs::is_directory(home / "Downloads", ec)) return home / "Downloads";
  return home;
}

}  // namespace kw::platform
