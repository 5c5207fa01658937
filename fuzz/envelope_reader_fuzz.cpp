// The direct envelope reader against the full strict reader: on every input the envelope
// reader gives exactly what the full reader gives (the same envelope or the same error), and
// whatever the direct pass accepts, the full reader accepts with the very same fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "vault/crypto.h"

namespace {

bool same(const kw::vault::Envelope& a, const kw::vault::Envelope& b) {
  return a.salt == b.salt && a.nonce == b.nonce && a.ciphertext == b.ciphertext;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto direct = kw::vault::detail::read_envelope_direct(text);
  auto full = kw::vault::detail::read_envelope_full(text);
  auto read = kw::vault::envelope_from_json(text);
  if (direct && (!full.ok() || !same(*direct, *full))) std::abort();
  if (read.ok() != full.ok()) std::abort();
  if (read.ok() ? !same(*read, *full) : read.error() != full.error()) std::abort();
  if (full.ok()) {
    // What the program writes is always read directly.
    auto again = kw::vault::detail::read_envelope_direct(kw::vault::envelope_to_json(*full));
    if (!again || !same(*again, *full)) {
      // Unless a field holds characters the direct pass leaves to the full reader.
      auto plain = [](const std::string& s) {
        for (unsigned char c : s) {
          if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') return false;
        }
        return true;
      };
      if (plain(full->salt) && plain(full->nonce) && plain(full->ciphertext)) std::abort();
    }
  }
  return 0;
}
