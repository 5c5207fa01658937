// Any bytes decrypted from sharing.enc give rules or an error text, never a crash; rules that
// read are written again and read back the same, and each moves on to a known level.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vault/sharing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto rules = kw::vault::share_rules_from_json(text);
  if (!rules.ok()) {
    if (rules.error().empty()) __builtin_trap();
    return 0;
  }
  auto written = kw::vault::share_rules_to_json(*rules);
  if (!written.ok()) __builtin_trap();
  auto back = kw::vault::share_rules_from_json(*written);
  if (!back.ok() || back->size() != rules->size()) __builtin_trap();
  for (std::size_t i = 0; i < back->size(); ++i) {
    const auto& a = (*rules)[i];
    const auto& b = (*back)[i];
    if (a.memory_id != b.memory_id || a.level != b.level || a.targets != b.targets ||
        a.expires_at != b.expires_at || a.updated_at != b.updated_at || a.note != b.note) {
      __builtin_trap();
    }
    if (kw::vault::level_name(kw::vault::next_level(a.level)).empty()) __builtin_trap();
  }
  return 0;
}
