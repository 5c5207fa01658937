#pragma once
// The packages that the program exchanges with its sibling applications, listed on the about
// page: read from the shipped resource "data/exchange_packages.json", ordered and grouped.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/strict_json.h"
#include "ui/app_shell/rows.h"

namespace kw::ui {

struct ExchangePackage {
  std::string name;
  std::string category;  // "artifact", "app" or any other text
  std::string scopes;
  std::string description;
  bool operator==(const ExchangePackage&) const = default;
};

// The resource file "exchange_packages.json" in the shipped resources (shipped_data_dir).
std::filesystem::path exchange_packages_path();

// One element of "packages"; nothing when it is no object or lacks a text name, scopes or
// description. A missing or non-text category counts as "artifact".
std::optional<ExchangePackage> exchange_package_from_json(const json& element);

// True when a comes before b: artifacts first, then by the full lower-case form of the name
// compared byte by byte as UTF-8.
bool exchange_package_order(const ExchangePackage& a, const ExchangePackage& b);

// The sorted rows with their group captions. The file's problems give no rows and one line on
// standard error.
std::vector<ExchangePackageRow> exchange_package_rows();
std::vector<ExchangePackageRow> exchange_package_rows(const std::filesystem::path& file);

// The rows of packages already read (sorted stably here).
std::vector<ExchangePackageRow> exchange_package_rows_of(std::vector<ExchangePackage> packages);

}  // namespace kw::ui
