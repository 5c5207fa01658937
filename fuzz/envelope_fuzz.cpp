// Any bytes read as an envelope file and opened under a fixed key give plaintext or an error
// text, never a crash. The raw bytes also go straight to the decoders.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vault/crypto.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const kw::vault::VaultKey key = [] {
    std::uint8_t raw[32];
    for (int i = 0; i < 32; ++i) raw[i] = static_cast<std::uint8_t>(i);
    return kw::vault::VaultKey(raw);
  }();
  std::string_view text(reinterpret_cast<const char*>(data), size);

  auto env = kw::vault::envelope_from_json(text);
  if (env.ok()) {
    auto plain = kw::vault::decrypt_envelope(key, *env);
    if (!plain.ok() && plain.error().empty()) __builtin_trap();
  } else if (env.error().empty()) {
    __builtin_trap();
  }

  auto b64 = kw::vault::base64_decode(text);
  if (b64.ok()) {
    // What decodes re-encodes to text that decodes to the same bytes.
    std::string again = kw::vault::base64_encode(b64->data(), b64->size());
    auto back = kw::vault::base64_decode(again);
    if (!back.ok() || *back != *b64) __builtin_trap();
  }
  (void)kw::vault::hex_decode(text);
  return 0;
}
