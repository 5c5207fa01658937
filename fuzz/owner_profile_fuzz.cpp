// Any bytes decrypted from profile.enc give a profile or an error text, never a crash; a
// profile that reads is written again and reads back the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vault/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto p = kw::vault::profile_from_json(text);
  if (!p.ok()) {
    if (p.error().empty()) __builtin_trap();
    return 0;
  }
  auto written = kw::vault::profile_to_json(*p);
  if (!written.ok()) __builtin_trap();  // what was read can be stored again
  auto back = kw::vault::profile_from_json(*written);
  if (!back.ok() || back->display_name != p->display_name ||
      back->device_label != p->device_label || back->theme != p->theme ||
      back->last_unlocked != p->last_unlocked || back->unlock_count != p->unlock_count) {
    __builtin_trap();
  }
  return 0;
}
