// Any bytes served as the update manifest give a manifest or an error text, never a crash; any
// bytes read as a version text give three numbers, and those numbers written out read back the
// same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "updater/updater.h"
#include "updater/version.h"

namespace {

void check_version(std::string_view text) {
  const kw::updater::Version v = kw::updater::parse_version(text);
  const std::string again = std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
                            std::to_string(v.patch);
  if (kw::updater::parse_version(again) != v) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto manifest = kw::updater::parse_manifest(text);
  if (manifest.ok()) {
    check_version(manifest->version);
  } else if (manifest.error().empty()) {
    __builtin_trap();
  }
  check_version(text);
  return 0;
}
