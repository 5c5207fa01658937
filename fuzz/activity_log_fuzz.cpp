// Any bytes decrypted from activity.enc give entries or an error text, never a crash; entries
// that read are written again and read back the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vault/activity_log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto entries = kw::vault::activity_from_json(text);
  if (!entries.ok()) {
    if (entries.error().empty()) __builtin_trap();
    return 0;
  }
  auto written = kw::vault::write_activity_log(*entries);
  if (!written.ok()) __builtin_trap();
  auto back = kw::vault::activity_from_json(*written);
  if (!back.ok() || back->size() != entries->size()) __builtin_trap();
  for (std::size_t i = 0; i < back->size(); ++i) {
    const auto& a = (*entries)[i];
    const auto& b = (*back)[i];
    if (a.timestamp != b.timestamp || a.action != b.action || a.detail != b.detail) {
      __builtin_trap();
    }
  }
  return 0;
}
