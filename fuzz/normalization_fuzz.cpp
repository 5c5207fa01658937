// Any bytes in a normalization matrix file give the matrix or an error text, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "startup/normalization.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto m = kw::startup::parse_normalization_matrix(text);
  if (!m.ok() && m.error().empty()) __builtin_trap();
  return 0;
}
