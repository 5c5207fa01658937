/*
 * Reads and writes the encrypted list of sharing rules and moves one rule to its next level. Rules
 * are written as a compact JSON array whose objects keep a fixed key order, and read back through
 * a strict parser and a RecordReader that checks each record's six fields. Loading needs the
 * session key; a sharing file that cannot be read gives an empty list, while one that decrypts to
 * text that is not UTF-8 or not a rule list is logged and returned as an error. The toggle
 * computes the changed rule from one load, applies it to a second load, and saves the result
 * before recording an activity entry.
 */
#include "vault/sharing.h"

#include <algorithm>
#include <array>
#include <utility>

#include "common/log.h"
#include "common/strict_json.h"
#include "common/time.h"
#include "vault/activity_log.h"
#include "vault/data_files.h"
#include "vault/session_key.h"

namespace kw::vault {
namespace {

constexpr std::string_view kLogTarget = "keepwell::vault::sharing";
// The position of each name is the numeric value of its ShareLevel (Private 0, Shared 1, Revoked
// 2); level_name and level_from_name convert by index, so this order must match the enum.
constexpr std::array<std::string_view, 3> kLevelNames = {"private", "shared", "revoked"};

// Drops a leading bracketed tag that ends in "] " from an exception message, so "[x.1] bad byte"
// becomes "bad byte"; a message without "] " is returned whole.
std::string strip_json_tag(std::string what) {
  if (!what.empty() && what[0] == '[') {
    auto end = what.find("] ");
    if (end != std::string::npos) what = what.substr(end + 2);
  }
  return what;
}

// Exact, case-sensitive match against the three names; "Shared" or "" gives nullopt.
std::optional<ShareLevel> level_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kLevelNames.size(); ++i) {
    if (kLevelNames[i] == name) return static_cast<ShareLevel>(i);
  }
  return std::nullopt;
}

std::string unknown_level(const std::string& name) {
  return "unknown variant `" + name + "`, expected one of `private`, `shared`, `revoked`";
}

// A level is its name as a text, or an object whose only key is the name with the value null.
Result<ShareLevel> read_level(const json& v) {
  if (v.is_string()) {
    const auto& name = v.get_ref<const std::string&>();
    if (auto l = level_from_name(name)) return *l;
    return err(unknown_level(name));
  }
  // The object form needs exactly one key: {"shared": null} reads as Shared, {"shared": 1} fails
  // as not a unit variant, and {} or an object with two keys falls through to the enum error
  // below.
  if (v.is_object() && v.size() == 1) {
    auto it = v.begin();
    const std::string& name = it.key();
    const json& value = it.value();
    auto level = level_from_name(name);
    if (!level) return err(unknown_level(name));
    if (!value.is_null()) {
      return err("invalid type: " + describe_json(value) + ", expected unit variant");
    }
    return *level;
  }
  return err("invalid type: " + describe_json(v) + ", expected enum ShareLevel");
}

}  // namespace

std::string_view level_name(ShareLevel level) {
  // The level must be one of the three enum values, since it is used directly as an array index.
  return kLevelNames[static_cast<std::size_t>(level)];
}

ShareLevel next_level(ShareLevel level) {
  switch (level) {
    case ShareLevel::Private:
      return ShareLevel::Shared;
    case ShareLevel::Shared:
      return ShareLevel::Revoked;
    case ShareLevel::Revoked:
      return ShareLevel::Private;
  }
  // Reached only for a value outside the enum, which is treated as Private.
  return ShareLevel::Private;
}

Result<std::string> share_rules_to_json(const std::vector<ShareRule>& rules) {
  try {
    // ordered_json keeps insertion order, so every rule is written with its keys in the order
    // assigned below.
    ordered_json doc = ordered_json::array();
    for (const auto& r : rules) {
      ordered_json rule = ordered_json::object();
      rule["memory_id"] = r.memory_id;
      rule["level"] = std::string(level_name(r.level));
      rule["targets"] = r.targets;
      // A rule without an expiry is written with expires_at null rather than with the key left
      // out.
      rule["expires_at"] = r.expires_at ? ordered_json(*r.expires_at) : ordered_json(nullptr);
      rule["updated_at"] = r.updated_at;
      rule["note"] = r.note;
      doc.push_back(std::move(rule));
    }
    return to_compact(doc);
  } catch (const json::exception& ex) {
    return err(strip_json_tag(ex.what()));
  }
}

Result<std::vector<ShareRule>> share_rules_from_json(std::string_view text) {
  auto doc = parse_strict(text);
  if (!doc.ok()) return err(doc.error());
  if (!doc->is_array()) {
    return err("invalid type: " + describe_json(*doc) + ", expected a sequence");
  }
  static const std::vector<std::string> fields = {"memory_id",  "level",      "targets",
                                                  "expires_at", "updated_at", "note"};
  std::vector<ShareRule> rules;
  rules.reserve(doc->size());
  for (const json& item : *doc) {
    // Each item is checked against the six field names; any failure recorded in r, including a bad
    // level, ends the whole read at the ok() check with no partial list.
    RecordReader r(item, "ShareRule", fields);
    ShareRule rule;
    rule.memory_id = r.str("memory_id");
    if (const json* l = r.raw("level")) {
      auto level = read_level(*l);
      if (level.ok()) {
        rule.level = *level;
      } else {
        // A bad level is recorded in the reader, so it is reported the same way as the other field
        // errors.
        r.fail(level.error());
      }
    }
    rule.targets = r.str_list("targets");
    // A rule written without an expiry key has none.
    if (!(item.is_object() && !item.contains("expires_at"))) rule.expires_at = r.opt_str("expires_at");
    rule.updated_at = r.str("updated_at");
    rule.note = r.str("note");
    if (!r.ok()) return err(r.error());
    rules.push_back(std::move(rule));
  }
  return rules;
}

Result<std::vector<ShareRule>> load_share_rules() {
  // The key is fetched first, so a locked vault is an error even when no sharing file exists.
  auto key = session_key();
  if (!key.ok()) return err(key.error());
  auto env = read_envelope(kSharingFile);
  // Any failure to read the envelope, not only a missing file, is taken as no rules at all.
  if (!env.ok()) return std::vector<ShareRule>{};
  auto plain = decrypt_envelope(*key, *env);
  if (!plain.ok()) return err(plain.error());
  // A view over the decrypted bytes without a copy; it stays valid only while plain is alive.
  std::string_view text(reinterpret_cast<const char*>(plain->data()), plain->size());
  // The file opens with the vault's key but holds no list of rules: the page shows none, and
  // the log says why.
  const auto damaged = [](std::string error) {
    log::warn(kLogTarget, "Sharing rules cannot be read; none are shown",
              {{"file", kSharingFile}, {"error", error}});
    return err(std::move(error));
  };
  if (!is_valid_utf8(text)) return damaged("Invalid UTF-8 in sharing");
  auto rules = share_rules_from_json(text);
  if (!rules.ok()) return damaged("Sharing deserialize: " + rules.error());
  return rules;
}

Status save_share_rules(const std::vector<ShareRule>& rules) {
  // A locked vault fails here with the session key's own message before anything is serialized.
  if (auto key = session_key(); !key.ok()) return err(key.error());
  auto text = share_rules_to_json(rules);
  if (!text.ok()) return err("Serialize: " + text.error());
  return sealed_write(kSharingFile, *text);
}

Status toggle_share_rule(std::int32_t index) {
  auto rules = load_share_rules();
  if (!rules.ok()) return err("[sharing] toggle: load failed: " + rules.error());
  // A negative index is rejected before the cast to size_t, where -1 would become a huge value.
  if (index < 0 || static_cast<std::size_t>(index) >= rules->size()) {
    return err("[sharing] toggle: index " + std::to_string(index) + " out of bounds");
  }
  ShareRule next = (*rules)[static_cast<std::size_t>(index)];
  next.level = next_level(next.level);
  next.updated_at = rfc3339_utc(now_utc());

  // The list is loaded a second time and the change is applied to that copy; a failure of this
  // load is reported as a save failure.
  auto stored = load_share_rules();
  if (!stored.ok()) return err("[sharing] toggle: save failed: " + stored.error());
  std::vector<ShareRule> list = std::move(stored).value();
  // Every rule with the same memory_id is removed, the original at index included, and the one new
  // rule goes to the end: [A private, B, A shared] with index 0 becomes [B, A shared].
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const ShareRule& r) { return r.memory_id == next.memory_id; }),
             list.end());
  list.push_back(std::move(next));
  if (Status s = save_share_rules(list); !s.ok()) {
    return err("[sharing] toggle: save failed: " + s.error());
  }
  (void)append_activity(ActivityAction::MemoryStored, activity_detail::kSharingRuleUpdated);
  return {};
}

}  // namespace kw::vault
