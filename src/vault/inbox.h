#pragma once
// The inbox folder shared with the sibling applications: one JSON file per item, named after
// the item's id. Nothing enters the vault until the owner accepts an item; a rejected item's
// file is deleted, and a file that does not parse is moved aside ("{stem}.bad-json.fault") so
// it is never read again. The system never writes an item file.
//
// Accept and reject act on the file of an item only once they have claimed it: one rename,
// which never replaces anything, moves it into a folder of its own in the inbox,
// ".keepwell-claim-" followed by 16 random hex digits, under its own name. The bytes checked,
// stored and removed are those of the claimed file; a file that arrives under the item's name
// meanwhile is another file, and stays. A claim that does not end in a store or a deletion puts
// its file back under its name, never over an entry; while the name is taken the file waits in
// the claim's folder, and a scan puts it back once the name is free, as it puts back what a
// claim cut short by a crash holds.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "common/strict_json.h"
#include "vault/memory_store.h"

namespace kw::vault {

// Item files are small; anything larger is not read: a scan sets it aside as an invalid item.
inline constexpr std::uint64_t kMaxInboxItemBytes = std::uint64_t{8} << 20;

// The SHA-256 of the bytes an item was read from: two reads of a file give the same item exactly
// when their digests are equal.
using ItemDigest = Sha256Digest;

struct InboxItem {
  std::string id;
  std::string source_app;
  std::string title;
  std::string kind;
  json content;  // any JSON value, null included
  std::vector<std::string> tags;
  std::string published_at;
  ItemDigest digest{};  // of the text the item was read from
};

// LOCALAPPDATA's "Lodestar/inbox" (see platform::local_app_data), else "Lodestar/inbox" in the
// data folder. Worked out afresh at every call. Every operation below opens it from there one
// component at a time without following a symbolic link in the place of "Lodestar" or "inbox":
// such a link is reported and nothing behind it is read, renamed or deleted.
std::filesystem::path inbox_dir();
// Creates the folder and its missing parents: "Cannot create inbox dir {path}: {cause}". A link
// on the way is left alone (nothing is created behind it).
Status ensure_inbox_dir();
// The number of items a scan would give now: the item files that read and parse as items (read
// only when the scans have not kept them unchanged). Nothing is created, moved or reported but
// a folder that cannot be opened or listed (KW_INBOX_COUNT_WARNING), which counts 0; what
// claims hold is not counted until a scan puts it back.
std::size_t count_inbox();
// The items of one scan; an item is shared with the scans that found its file unchanged.
using InboxItems = std::vector<std::shared_ptr<const InboxItem>>;

// Every item file that reads and parses, oldest published_at first (byte order, stable). An
// entry that cannot be read (a folder, a link, a FIFO, text that is not UTF-8) is left as it is
// and reported (KW_INBOX_READ_WARNING) by the first scan that finds it so, and not again while
// it stays: once it went, or another entry took its name, it is reported again. One larger than
// kMaxInboxItemBytes, one that does not parse, or whose id is not a plain file name or does not
// name the file itself ("{id}.json"), is quarantined and reported (KW_INBOX_BAD_JSON): every
// item of a scan can be accepted or rejected by its id. Before that, the files claims left
// behind go back under their names (see above), each reported (KW_INBOX_READ_WARNING; one that
// must wait for its name is reported once).
//
// What a scan parsed, or found unreadable for what the entry is (not a regular file, or text that
// is not UTF-8), is kept for the next one (counting included), keyed by the file's name and
// identity (see FileIdentity): a file whose identity is unchanged and was settled when it was
// read is not opened again. One modified within the last seconds before it was read is read
// again and parsed only when its bytes differ from those read before; a file that changed is
// read and parsed afresh, and the entry of a file that went goes with it. A read that failed for
// a passing reason (too many open files, an I/O error, ...) is reported the same way, once, but
// not kept: the file is read again at the next scan.
Result<InboxItems> scan_inbox();
// The number of item files scans have parsed since the process started (for tests).
std::size_t inbox_items_parsed_for_test();
// Strict read of one item (object or seven-element array form); the error is the JSON reader's.
// The item's digest is that of `text`.
Result<InboxItem> read_inbox_item(std::string_view text);
// The quarantine name of an item file: its stem followed by ".bad-json.fault" ("inbox-item" as
// the stem when the name has no UTF-8 stem). While that name is taken, the next attempts use
// "{stem}-2", "{stem}-3", ... as the stem: a quarantine never replaces a file. A stem too long
// for the name to fit 255 bytes is cut between characters.
std::string quarantine_name(const std::filesystem::path& item_file, unsigned attempt = 1);
// The memory an item becomes: the item's id, title, content and tags, its kind by exact name
// (any other as achievement), published_at as created_at, source_app as source.
Memory memory_from_item(const InboxItem& item, std::string updated_at);
// Imports the item "{id}.json" of the inbox folder that the window showed into the memories and
// deletes its file; returns the stored id. An id that is not a plain file name is refused before
// any file is touched. The file is claimed and its bytes are read once: the item is imported
// only when they are those the shown item was read from (`shown`, its digest). When they are
// not, or nothing was shown (no digest), nothing is stored or removed, `changed` is set and the
// error says so ("Inbox item {id} changed since it was shown; not stored", "... was not shown;
// ..."). What is stored is parsed from the bytes just compared; a file whose item has another
// id is refused; and an item whose id names a memory that came from elsewhere, or one the owner
// wrote (an id minted by the add form, whatever its source, or the source "manual"), does not
// replace it. Every refusal puts the claimed file back.
Result<std::string> import_shown_inbox_item(std::string_view id,
                                            const std::optional<ItemDigest>& shown, bool& changed);
// Deletes the item "{id}.json" that the window showed (the reject action), under the same claim
// and check: only a claimed file whose bytes are those of `shown` is deleted; otherwise it goes
// back, `changed` is set and the error says so ("Inbox item {id} changed since it was shown; not
// deleted", "... was not shown; ..."). Other errors are "Delete inbox item: " and the cause, or
// the refusal of an id that is not a plain file name.
Status delete_shown_inbox_item(std::string_view id, const std::optional<ItemDigest>& shown,
                               bool& changed);

}  // namespace kw::vault
