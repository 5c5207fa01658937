#pragma once
// The two readers behind memory_from_json. Listing opens every memory file on every refresh,
// so the usual shape of a stored memory (one JSON object) is read directly into a Memory in one
// pass. Anything else goes to the full strict reader, which gives the exact result or error;
// the direct pass never decides an error itself.

#include <optional>
#include <string_view>

#include "common/result.h"
#include "vault/memory_store.h"

namespace kw::vault::detail {

// The memory, when `text` is one well-formed Memory object that the full reader accepts too;
// nothing when the text is anything else (malformed, the array form, a duplicate key, very deep
// nesting, a number out of range, ...).
std::optional<Memory> read_memory_direct(std::string_view text);

// The full strict reader: the strict JSON document, then the record's fields. The error is
// the JSON reader's message.
Result<Memory> read_memory_full(std::string_view text);

// True when the bytes are UTF-8; quick on ASCII.
bool is_utf8(std::string_view bytes);

}  // namespace kw::vault::detail
