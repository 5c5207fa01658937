// Any bytes in vault.json give the vault record or an error text, never a crash; a record that
// reads is written again and reads back the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_files.h"
#include "vault/data_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  kw::fuzz::put_data_file("vault.json", text);
  auto meta = kw::vault::read_vault_meta();
  if (!meta.ok()) {
    if (meta.error().empty()) __builtin_trap();
    return 0;
  }
  kw::fuzz::put_data_file("vault.json", kw::vault::vault_meta_to_json(*meta));
  auto back = kw::vault::read_vault_meta();
  if (!back.ok() || back->version != meta->version || back->salt != meta->salt ||
      back->created_at != meta->created_at || back->vault_id != meta->vault_id) {
    __builtin_trap();
  }
  return 0;
}
