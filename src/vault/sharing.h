#pragma once
// Sharing rules: one encrypted list in "sharing.enc", one rule per row of the sharing page.
// The program never makes a rule of its own; the toggle moves an existing rule to its next
// level.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace kw::vault {

inline constexpr char kSharingFile[] = "sharing.enc";

enum class ShareLevel { Private = 0, Shared = 1, Revoked = 2 };

std::string_view level_name(ShareLevel level);
// private -> shared -> revoked -> private.
ShareLevel next_level(ShareLevel level);

struct ShareRule {
  std::string memory_id;
  ShareLevel level = ShareLevel::Private;
  std::vector<std::string> targets;
  std::optional<std::string> expires_at;
  std::string updated_at;
  std::string note;
};

// Compact JSON array of the rules; fails with the JSON writer's message on text that is not
// UTF-8.
Result<std::string> share_rules_to_json(const std::vector<ShareRule>& rules);
// Strict read of the list (error: the JSON reader's message, without a prefix).
Result<std::vector<ShareRule>> share_rules_from_json(std::string_view text);

// The stored rules in stored order. A missing or unreadable sharing.enc is an empty list;
// a locked vault, a file that does not open or does not hold a rule list is an error.
Result<std::vector<ShareRule>> load_share_rules();
// Replaces the stored list (the sealed write of "sharing.enc").
Status save_share_rules(const std::vector<ShareRule>& rules);

// The toggle's work on the stored list: the rule at `index` moves to its next level, every rule
// of its memory is replaced by the one new rule at the end, and the change is recorded in the
// activity log. On failure the error is the whole line for standard error
// ("[sharing] toggle: ..."), without its newline.
Status toggle_share_rule(std::int32_t index);

}  // namespace kw::vault
