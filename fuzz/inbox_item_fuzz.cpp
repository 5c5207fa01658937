// Any bytes read as an inbox item file give an item or an error text, never a crash. An item
// that reads becomes a memory whose stored form reads back to the same fields. The bytes also
// serve as a file name for the quarantine name, which must stay one name in the same folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "vault/inbox.h"
#include "vault/memory_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);

  auto item = kw::vault::read_inbox_item(text);
  if (!item.ok()) {
    if (item.error().empty()) __builtin_trap();
  } else {
    kw::vault::Memory m = kw::vault::memory_from_item(*item, "2024-05-01T09:30:00+00:00");
    auto stored = kw::vault::memory_to_json(m);
    if (!stored.ok()) __builtin_trap();  // everything read is UTF-8, so it writes
    auto back = kw::vault::memory_from_json(*stored);
    if (!back.ok()) __builtin_trap();
    if (back->id != m.id || back->title != m.title || back->kind != m.kind ||
        back->content != m.content || back->tags != m.tags || back->source != m.source ||
        back->created_at != item->published_at) {
      __builtin_trap();
    }
  }

  if (!text.empty() && text.find('/') == std::string_view::npos &&
      text.find('\0') == std::string_view::npos && text != "." && text != "..") {
    std::string q = kw::vault::quarantine_name(std::filesystem::path("inbox") / std::string(text));
    if (q.find('/') != std::string::npos || q.size() <= 15) __builtin_trap();
  }
  return 0;
}
