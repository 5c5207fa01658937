#include "ui/app_shell/sharing_rows.h"

#include <string>
#include <unordered_map>

#include "i18n/i18n.h"
#include "ui/app_shell/shell_helpers.h"

namespace kw::ui {
namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

struct LevelLook {
  const char* level_key;
  const char* action_key;
  const char* colour;
};

LevelLook look_of(vault::ShareLevel level) {
  switch (level) {
    case vault::ShareLevel::Shared:
      return {"sharing.level.shared", "sharing.action.revoke", "#4ADE80"};
    case vault::ShareLevel::Revoked:
      return {"sharing.level.revoked", "sharing.action.restore", "#D44040"};
    case vault::ShareLevel::Private:
      break;
  }
  return {"sharing.level.private", "sharing.action.share", "#7A8A9F"};
}

}  // namespace

std::vector<SharingRow> sharing_rows(const std::vector<vault::ShareRule>& rules,
                                     const std::vector<vault::Memory>& memories) {
  std::unordered_map<std::string, const std::string*> titles;
  titles.reserve(memories.size());
  // The listing never holds one id twice; the first entry wins all the same.
  for (const vault::Memory& m : memories) titles.emplace(m.id, &m.title);

  std::vector<SharingRow> rows;
  rows.reserve(rules.size());
  const QString kind = q(i18n::tr("sharing.kind.memory"));
  const QString no_target = q(i18n::tr("sharing.targets.none"));
  for (const vault::ShareRule& rule : rules) {
    const LevelLook look = look_of(rule.level);
    SharingRow row;
    row.action = q(i18n::tr(look.action_key));
    row.id = q(rule.memory_id);
    row.kind = kind;
    row.level = q(i18n::tr(look.level_key));
    row.targets = rule.targets.empty() ? no_target : q(join_texts(rule.targets, ", "));
    auto found = titles.find(rule.memory_id);
    row.title = q(found != titles.end() ? *found->second : rule.memory_id);
    row.level_color = QColor(look.colour);
    rows.push_back(std::move(row));
  }
  return rows;
}

SharingCounts sharing_counts(const std::vector<vault::ShareRule>& rules) {
  SharingCounts counts{0, 0, 0};
  for (const vault::ShareRule& rule : rules) ++counts[static_cast<std::size_t>(rule.level)];
  return counts;
}

std::vector<SharingRow> sharing_rows() {
  auto rules = vault::load_share_rules();
  if (!rules.ok()) return {};
  return sharing_rows(*rules, vault::list_memories());
}

SharingCounts sharing_counts() {
  auto rules = vault::load_share_rules();
  if (!rules.ok()) return {0, 0, 0};
  return sharing_counts(*rules);
}

void apply_sharing(const AppShell& shell, const std::vector<SharingRow>& rows,
                   const SharingCounts& counts) {
  shell.set_sharing_rules(rows);
  shell.set_sharing_private_count(counts[0]);
  shell.set_sharing_shared_count(counts[1]);
  shell.set_sharing_revoked_count(counts[2]);
}

}  // namespace kw::ui
