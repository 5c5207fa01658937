#pragma once
// The memory store: one encrypted file per memory in the folder "memories" of the data folder.
// Log events carry the target "keepwell::vault::memory".

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "common/strict_json.h"
#include "vault/crypto.h"

namespace kw::vault {

inline constexpr char kMemoryLogTarget[] = "keepwell::vault::memory";
inline constexpr char kMemoriesFolder[] = "memories";

// The largest memory, as the compact JSON the store seals. Every listing reads every memory
// file whole, so a memory has a bound, and every writer keeps to it: an accepted inbox item
// (an item file holds at most 8 MiB, kMaxInboxItemBytes; its memory is that JSON written
// compactly, with a few more keys and the update time) fits twice over, and so does anything
// the owner types into a form.
inline constexpr std::uint64_t kMaxMemoryJsonBytes = std::uint64_t{16} << 20;
// The largest memory file: the envelope that seals the largest memory. A file above it was not
// written by the store; it is skipped as damaged without being read.
inline constexpr std::uint64_t kMaxMemoryFileBytes = max_envelope_json_bytes(kMaxMemoryJsonBytes);

enum class MemoryKind { Achievement = 0, Evidence, Reflection, Aspiration, Snapshot, Connection };

// Every kind, in the order in which the program lists kinds.
inline constexpr std::array<MemoryKind, 6> kMemoryKinds = {
    MemoryKind::Achievement, MemoryKind::Evidence, MemoryKind::Reflection,
    MemoryKind::Aspiration,  MemoryKind::Snapshot, MemoryKind::Connection};

// The stored, lower-case name ("achievement" ...).
std::string_view kind_name(MemoryKind kind);
// Exactly one of the six names (case matters); nothing otherwise.
std::optional<MemoryKind> kind_from_name(std::string_view name);

struct Memory {
  std::string id;
  MemoryKind kind = MemoryKind::Achievement;
  std::string title;
  json content;  // any JSON value; objects keep their keys in byte order
  std::string created_at;
  std::string updated_at;
  std::vector<std::string> tags;
  std::string source;
};

// Compact JSON of one memory, keys id, kind, title, content, created_at, updated_at, tags,
// source. Fails (with the JSON writer's message, no prefix) on text that is not UTF-8.
Result<std::string> memory_to_json(const Memory& memory);
// The same record as an insertion-ordered document (the export writes these).
ordered_json memory_to_document(const Memory& memory);
// Strict read of one memory (object or eight-element array form); the error is the JSON
// reader's message, without a prefix.
Result<Memory> memory_from_json(std::string_view text);

// The id the add form gives a memory the owner writes:
// "mem_<unix milliseconds>_<microsecond of the second>".
std::string owner_memory_id(long long unix_millis, long long micros_of_second);
// True for an id of that form. No sibling can have stored a memory under such an id without the
// owner, so whatever source the owner typed, such a memory is the owner's.
bool is_owner_memory_id(std::string_view id);

// Refuses an id that is not one plain file name (empty, dots only, a slash, backslash, colon,
// NUL or control character), with an error naming it.
Status check_memory_id(std::string_view id);
// "memories/{id}.enc", relative to the data folder.
std::string memory_file_name(std::string_view id);
// The id of a memory file: its name without its one ".enc".
std::string memory_id_of_file(std::string_view file_name);

// The digest of a memory file's bytes: the file still holds what a memory was read from (or
// saved as) exactly while the digest of its bytes is the same. Every save seals afresh, so every
// save changes it.
using MemoryDigest = Sha256Digest;

// Creates or replaces the memory's file, then records "Stored: {title}" in the activity log.
// A memory whose JSON is larger than kMaxMemoryJsonBytes is refused and nothing is written.
// With `written`, the digest of the file written is put there.
Status save_memory(const Memory& memory, MemoryDigest* written = nullptr);
// The memory of "memories/{id}.enc". A memory's id is always the name of the file it was read
// from: a file whose sealed id differs (renamed or copied by hand) is read as the memory `id`,
// with a warning, so that nothing read from one file ever leads to another. With `read`, the
// digest of the bytes it was read from is put there.
Result<Memory> load_memory(std::string_view id, MemoryDigest* read = nullptr);
// Every memory that can be loaded, newest updated_at first (byte-wise, stable); files that do
// not load are skipped with a warning. Empty while the vault is locked.
std::vector<Memory> list_memories();
// The same listing as shared, immutable memories (no memory is copied).
using SharedMemory = std::shared_ptr<const Memory>;
using MemoryListing = std::vector<SharedMemory>;
MemoryListing list_shared_memories();
// The listing as one shared, immutable list with its generation: two snapshots of the same
// generation hold the same memories in the same order (a listing that found nothing changed
// hands out the one it made before). Generations are never reused within a process.
struct MemoryListingSnapshot {
  std::shared_ptr<const MemoryListing> memories;
  std::uint64_t generation = 0;
};
MemoryListingSnapshot list_memory_snapshot();
// Shared copies of `memories`, in their order.
MemoryListing share_all(const std::vector<Memory>& memories);
// Kind name to the number of listed memories of that kind; a kind without memories is absent.
std::map<std::string, std::size_t> count_memories_by_kind();
std::map<std::string, std::size_t> count_by_kind(const std::vector<Memory>& memories);
std::map<std::string, std::size_t> count_by_kind(const MemoryListing& memories);
// The names ("{id}.enc") of the files of the memories folder that open under the held key as
// memories: the files of list_shared_memories. Empty while the vault is locked.
std::vector<std::string> vault_memory_files();
// True for a name of the memories folder that is listed as a memory file's: one plain name
// (no "/", no NUL, not "." or "..") in UTF-8 whose extension is exactly "enc" ("m1.enc",
// "a:b.enc", "...enc"; not ".enc"). Such a file is a memory only when it opens as one.
bool is_memory_file_entry(std::string_view name);
// Names of the entries of the memories folder that is_memory_file_entry accepts, in the order
// the file system gives them; empty when the folder cannot be read.
std::vector<std::string> list_memory_files();

}  // namespace kw::vault
