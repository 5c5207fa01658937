#include "platform/paths.h"

#include <system_error>

#include <QDir>
#include <QStandardPaths>
#include <QString>

#include "common/strict_json.h"
#include "platform/env.h"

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

}  // namespace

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

bool is_resource_folder(const std::filesystem::path& dir) {
  std::error_code ec;
  auto a = std::filesystem::weakly_canonical(std::filesystem::absolute(dir, ec), ec);
  if (ec) return false;
  auto b = std::filesystem::weakly_canonical(std::filesystem::current_path(ec) / "data", ec);
  if (ec) return false;
  return a == b;
}

}  // namespace kw::platform
