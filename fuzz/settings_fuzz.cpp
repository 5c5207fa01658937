// Any bytes in the language settings file or the update settings file give a language (or
// none) and the update address (the built-in one unless the file names an https:// address),
// never a crash. A language that reads is stored again and reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/update_settings.h"
#include "fuzz_files.h"
#include "i18n/i18n.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);

  kw::fuzz::put_data_file("runtime_settings.json", text);
  if (auto language = kw::i18n::read_runtime_settings_language()) {
    (void)kw::i18n::normalize_locale(*language);
    auto encoded = kw::i18n::encode_runtime_settings(*language);
    if (!encoded.ok()) __builtin_trap();
    kw::fuzz::put_data_file("runtime_settings.json", *encoded);
    auto again = kw::i18n::read_runtime_settings_language();
    if (!again || *again != *language) __builtin_trap();
  }
  (void)kw::i18n::resolve_locale();

  kw::fuzz::put_data_file("updater.json", text);
  const kw::updater::UpdaterSettings settings = kw::app::load_updater_settings();
  if (!settings.base_url.starts_with("https://")) __builtin_trap();
  if (settings.public_key != kw::updater::UpdaterSettings{}.public_key) __builtin_trap();
  return 0;
}
