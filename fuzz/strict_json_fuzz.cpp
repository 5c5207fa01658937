// Any bytes given to the strict reader give a document or an error text, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/strict_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto r = kw::parse_strict(text);
  if (r.ok()) {
    kw::RecordReader rec(*r, "Probe", {"a", "b", "c"});
    (void)rec.str("a");
    (void)rec.u32("b");
    (void)rec.str_list("c");
    (void)kw::to_compact(*r);
  }
  return 0;
}
