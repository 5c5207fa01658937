// The direct memory reader against the full strict reader: whatever the direct pass accepts,
// the full reader accepts with the very same memory; and the memory's own text round-trips.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "vault/memory_reader.h"
#include "vault/memory_store.h"

namespace {

bool same(const kw::vault::Memory& a, const kw::vault::Memory& b) {
  return a.id == b.id && a.kind == b.kind && a.title == b.title &&
         a.content.dump() == b.content.dump() && a.content == b.content &&
         a.created_at == b.created_at && a.updated_at == b.updated_at && a.tags == b.tags &&
         a.source == b.source;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)kw::vault::detail::is_utf8(text);
  auto direct = kw::vault::detail::read_memory_direct(text);
  auto full = kw::vault::detail::read_memory_full(text);
  if (direct) {
    if (!full.ok() || !same(*direct, *full)) std::abort();
  }
  if (full.ok()) {
    auto written = kw::vault::memory_to_json(*full);
    if (written.ok()) {
      auto again = kw::vault::detail::read_memory_direct(*written);
      if (!again || !same(*again, *full)) std::abort();
    }
  }
  return 0;
}
