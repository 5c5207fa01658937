#pragma once
// The owner profile: one small encrypted record in "profile.enc".

#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.h"

namespace kw::vault {

inline constexpr char kProfileFile[] = "profile.enc";
inline constexpr char kProfileLogTarget[] = "keepwell::vault::profile";

struct OwnerProfile {
  std::string display_name;
  std::string device_label;
  std::string theme;
  std::string last_unlocked;
  std::uint64_t unlock_count = 0;
};

// "Vault Owner", the device name, "dark", no last unlock, count 0.
OwnerProfile default_profile();

// Compact JSON, keys display_name, device_label, theme, last_unlocked, unlock_count.
Result<std::string> profile_to_json(const OwnerProfile& profile);
// Strict read (object or five-element array form); the error is the JSON reader's message.
Result<OwnerProfile> profile_from_json(std::string_view text);

Result<OwnerProfile> load_profile();
Status save_profile(const OwnerProfile& profile);
// The stored profile; otherwise a new default, saved. A profile file that exists but does not
// read is first moved aside with a warning (set_aside_damaged); one that cannot be moved stays
// as it is and its error is returned.
Result<OwnerProfile> load_profile_or_default();
// Records a create or unlock: last_unlocked = now, unlock_count + 1.
Status touch_profile_unlock();

}  // namespace kw::vault
