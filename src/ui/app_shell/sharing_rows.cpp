/*
 * Builds the sharing page's rows and its per-level counts from the stored sharing rules and the
 * memory listing, and puts them on the window. sharing_texts looks up every translated text once.
 * rows_with_texts then pairs each rule with the title of the memory it names, with its level and
 * action texts, and with the colour from look_of. The forms without arguments read the rules and
 * the listing from the stores themselves. show_sharing hands set_list_from a key text made of
 * everything the rows depend on, together with a builder that makes the rows.
 */
#include "ui/app_shell/sharing_rows.h"

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

#include "i18n/i18n.h"
#include "ui/app_shell/shell_helpers.h"

namespace kw::ui {
namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// The text keys and the colour of one share level. The keys go through i18n::tr, and the colour is
// a hex text that QColor parses.
struct LevelLook {
  const char* level_key;
  const char* action_key;
  const char* colour;
};

// Private is also the fallback after the switch, so any level value outside the two named cases
// gets the private look.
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

// The translated texts of the rows, looked up once per list.
struct SharingTexts {
  QString kind;
  QString no_target;
  struct LevelTexts {
    QString level;
    QString action;
  };
  // Indexed by the numeric value of ShareLevel, so each level must convert to 0, 1 or 2.
  // sharing_counts uses the same index.
  std::array<LevelTexts, 3> levels;
};

SharingTexts sharing_texts() {
  SharingTexts t;
  t.kind = q(i18n::tr("sharing.kind.memory"));
  t.no_target = q(i18n::tr("sharing.targets.none"));
  // Each slot is filled from the level whose value it is, so the slot order follows the enum and
  // not the order of this list.
  for (vault::ShareLevel level :
       {vault::ShareLevel::Private, vault::ShareLevel::Shared, vault::ShareLevel::Revoked}) {
    const LevelLook look = look_of(level);
    t.levels[static_cast<std::size_t>(level)] = {q(i18n::tr(look.level_key)),
                                                 q(i18n::tr(look.action_key))};
  }
  return t;
}

std::vector<SharingRow> rows_with_texts(const std::vector<vault::ShareRule>& rules,
                                        const vault::MemoryListing& memories,
                                        const SharingTexts& texts) {
  // Titles of the memories the rules name, found in one pass over the listing.
  std::unordered_map<std::string_view, const std::string*> titles;
  titles.reserve(rules.size());
  // emplace leaves an existing key alone, so an id named by several rules is looked up once. The
  // keys view the rules' own id strings, so the map is only valid while `rules` lives, which is
  // within this call.
  for (const vault::ShareRule& rule : rules) titles.emplace(rule.memory_id, nullptr);
  // With no rules the listing is not walked at all.
  if (!titles.empty()) {
    for (const vault::SharedMemory& m : memories) {
      auto it = titles.find(m->id);
      // Only the first listing entry with a matching id sets the title; a later memory with the
      // same id is ignored.
      if (it != titles.end() && it->second == nullptr) it->second = &m->title;
    }
  }

  std::vector<SharingRow> rows;
  rows.reserve(rules.size());
  for (const vault::ShareRule& rule : rules) {
    const LevelLook look = look_of(rule.level);
    const SharingTexts::LevelTexts& t = texts.levels[static_cast<std::size_t>(rule.level)];
    SharingRow row;
    row.action = t.action;
    row.id = q(rule.memory_id);
    row.kind = texts.kind;
    row.level = t.level;
    // An empty target list shows the translated "none" text; otherwise the targets are joined with
    // ", ".
    row.targets = rule.targets.empty() ? texts.no_target : q(join_texts(rule.targets, ", "));
    // at() finds every rule's id because each one was inserted above. A null title means no listed
    // memory has that id, and the row then shows the id itself, cut to kRowTextChars.
    const std::string* title = titles.at(rule.memory_id);
    row.title = q(bounded_text(title != nullptr ? *title : rule.memory_id, kRowTextChars));
    // The colour is taken from look_of directly, since it is not translated and so is not part of
    // the cached texts.
    row.level_color = QColor(look.colour);
    rows.push_back(std::move(row));
  }
  return rows;
}

void set_counts(const AppShell& shell, const SharingCounts& counts) {
  // The index order is private, shared, revoked, the same as SharingCounts.
  shell.set_sharing_private_count(counts[0]);
  shell.set_sharing_shared_count(counts[1]);
  shell.set_sharing_revoked_count(counts[2]);
}

}  // namespace

std::vector<SharingRow> sharing_rows(const std::vector<vault::ShareRule>& rules,
                                     const vault::MemoryListing& memories) {
  return rows_with_texts(rules, memories, sharing_texts());
}

std::vector<SharingRow> sharing_rows(const std::vector<vault::ShareRule>& rules,
                                     const std::vector<vault::Memory>& memories) {
  return sharing_rows(rules, vault::share_all(memories));
}

SharingCounts sharing_counts(const std::vector<vault::ShareRule>& rules) {
  SharingCounts counts{0, 0, 0};
  // Each rule adds one to the slot of its level. For example, rules at Private, Shared and Shared
  // give {1, 2, 0}.
  for (const vault::ShareRule& rule : rules) ++counts[static_cast<std::size_t>(rule.level)];
  return counts;
}

std::vector<SharingRow> sharing_rows() {
  auto rules = vault::load_share_rules();
  // A failed read (a locked vault among others) gives an empty list rather than an error.
  if (!rules.ok()) return {};
  return sharing_rows(*rules, vault::list_shared_memories());
}

SharingCounts sharing_counts() {
  auto rules = vault::load_share_rules();
  if (!rules.ok()) return {0, 0, 0};
  return sharing_counts(*rules);
}

void show_sharing(const AppShell& shell, const std::vector<vault::ShareRule>& rules,
                  const vault::MemoryListingSnapshot& listing) {
  const SharingTexts texts = sharing_texts();
  // Everything the rows are made from: the listing (for the titles), the texts, the rules.
  QString source = QString::number(listing.generation);
  for (const QString& text : {texts.kind, texts.no_target, texts.levels[0].level,
                              texts.levels[0].action, texts.levels[1].level,
                              texts.levels[1].action, texts.levels[2].level,
                              texts.levels[2].action}) {
    source += QLatin1Char('\n');
    source += text;
  }
  // Each rule adds a line holding its level number, a space and the memory id, then each target
  // after a 0x1F unit separator. Target lists that differ only in where they split therefore give
  // different keys.
  for (const vault::ShareRule& rule : rules) {
    source += QLatin1Char('\n');
    source += QString::number(static_cast<int>(rule.level));
    source += QLatin1Char(' ');
    source += q(rule.memory_id);
    for (const std::string& target : rule.targets) {
      source += QLatin1Char('\x1f');
      source += q(target);
    }
  }
  // The lambda captures rules, listing and texts by reference, so it must run while they are
  // alive.
  shell.set_list_from("sharing_rules", source, [&] {
    return to_variant_list(rows_with_texts(rules, *listing.memories, texts));
  });
  // The counts are set on every call, even when the list itself is left as it was.
  set_counts(shell, sharing_counts(rules));
}

void apply_sharing(const AppShell& shell, const std::vector<SharingRow>& rows,
                   const SharingCounts& counts) {
  // Unlike show_sharing, this sets the rows as they are given, with no key check.
  shell.set_sharing_rules(rows);
  set_counts(shell, counts);
}

}  // namespace kw::ui
