/*
 * Loads the shipped package list and turns it into sorted, grouped rows for display. The file is
 * read with a size cap, checked for valid UTF-8, parsed strictly and searched for its "packages"
 * array. Each element goes through exchange_package_from_json, and the ones that convert are
 * handed to exchange_package_rows_of to be sorted and captioned. Any failure before the array is
 * found writes one line to standard error and yields no rows.
 */
#include "ui/app_shell/exchange_packages.h"

#include <algorithm>
#include <string_view>

#include <QString>

#include "common/files.h"
#include "platform/paths.h"
#include "ui/app_shell/shell_helpers.h"

namespace kw::ui {
namespace {

// The shipped list is small; anything this large is not it.
constexpr std::uint64_t kMaxFileBytes = 4u << 20;

// Only "artifact" ranks 0; "app" and every other category share rank 1, so within that rank
// packages of different categories are ordered by name alone.
int rank_of(const std::string& category) { return category == "artifact" ? 0 : 1; }

// QString::toLower folds letters beyond ASCII too, so "Ärger" and "ärger" get the same key.
std::string lower_name(const std::string& name) {
  return QString::fromStdString(name).toLower().toStdString();
}

QString q(const std::string& s) { return QString::fromStdString(s); }

// A category other than "artifact" or "app" is shown under its own text as the caption.
QString group_of(const std::string& category) {
  if (category == "artifact") return QStringLiteral("Artifacts");
  if (category == "app") return QStringLiteral("Apps");
  return q(category);
}

QString type_of(const std::string& category) {
  if (category == "artifact") return QStringLiteral("Artifact");
  if (category == "app") return QStringLiteral("App");
  return q(category);
}

}  // namespace

std::filesystem::path exchange_packages_path() {
  return platform::shipped_data_dir() / "exchange_packages.json";
}

std::optional<ExchangePackage> exchange_package_from_json(const json& element) {
  if (!element.is_object()) return std::nullopt;
  auto text = [&](const char* key) -> std::optional<std::string> {
    auto it = element.find(key);
    if (it == element.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  auto name = text("name");
  auto scopes = text("scopes");
  auto description = text("description");
  if (!name || !scopes || !description) return std::nullopt;
  ExchangePackage p;
  p.name = std::move(*name);
  // A missing or non-text category makes text() return nothing, so the package counts as an
  // artifact.
  p.category = text("category").value_or("artifact");
  p.scopes = std::move(*scopes);
  p.description = std::move(*description);
  return p;
}

bool exchange_package_order(const ExchangePackage& a, const ExchangePackage& b) {
  const int ra = rank_of(a.category);
  const int rb = rank_of(b.category);
  if (ra != rb) return ra < rb;
  // std::string compares its bytes as unsigned char, and a prefix sorts first.
  return lower_name(a.name) < lower_name(b.name);
}

std::vector<ExchangePackageRow> exchange_package_rows_of(std::vector<ExchangePackage> packages) {
  // Lower-case each name once, not at every comparison.
  struct Keyed {
    int rank;
    std::string key;
    ExchangePackage package;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(packages.size());
  for (ExchangePackage& p : packages) {
    keyed.push_back({rank_of(p.category), lower_name(p.name), std::move(p)});
  }
  // The stable sort keeps file order for equal keys; for example, "Notes" and "notes" in the same
  // rank stay as read.
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    return a.key < b.key;
  });

  std::vector<ExchangePackageRow> rows;
  rows.reserve(keyed.size());
  std::string previous;
  for (const Keyed& k : keyed) {
    const ExchangePackage& p = k.package;
    ExchangePackageRow row;
    row.description = q(p.description);
    row.group = group_of(p.category);
    row.name = q(p.name);
    row.scopes = q(p.scopes);
    row.type = type_of(p.category);
    // A row starts a group whenever its category differs from the row before it, so interleaved
    // rank-1 categories can start several groups.
    row.starts_group = p.category != previous;
    previous = p.category;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<ExchangePackageRow> exchange_package_rows(const std::filesystem::path& file) {
  // The cap is 4 MiB; invalid UTF-8 is turned into an error so it takes the same logged path as a
  // failed read.
  auto text = read_file(file, kMaxFileBytes);
  if (text.ok() && !is_valid_utf8(*text)) text = err("stream did not contain valid UTF-8");
  if (!text.ok()) {
    write_error_line("[about] exchange_packages.json not found: " + text.error());
    return {};
  }
  auto doc = parse_strict(*text);
  if (!doc.ok()) {
    write_error_line("[about] exchange_packages.json parse error: " + doc.error());
    return {};
  }
  // The top level must be an object whose "packages" member is an array; anything else gives no
  // rows.
  const json* list = nullptr;
  if (doc->is_object()) {
    auto it = doc->find("packages");
    if (it != doc->end() && it->is_array()) list = &*it;
  }
  if (list == nullptr) {
    write_error_line("[about] exchange_packages.json missing 'packages' array");
    return {};
  }
  std::vector<ExchangePackage> packages;
  // Elements that fail conversion are dropped without any log line.
  for (const json& element : *list) {
    if (auto p = exchange_package_from_json(element)) packages.push_back(std::move(*p));
  }
  return exchange_package_rows_of(std::move(packages));
}

std::vector<ExchangePackageRow> exchange_package_rows() {
  return exchange_package_rows(exchange_packages_path());
}

}  // namespace kw::ui
