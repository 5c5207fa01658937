#include "vault/inbox.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "common/fault_point.h"
#include "common/file_id.h"
#include "common/files.h"
#include "common/random.h"
#include "common/text.h"
#include "common/time.h"
#include "decision/fault.h"
#include "platform/paths.h"
#include "vault/activity_log.h"
#include "vault/crypto.h"
#include "vault/data_files.h"
#include "vault/folder_watch.h"
#include "vault/memory_cache.h"
#include "vault/session_key.h"

namespace kw::vault {
namespace {

namespace fs = std::filesystem;

constexpr char kNotUtf8[] = "stream did not contain valid UTF-8";
constexpr char kQuarantineSuffix[] = ".bad-json.fault";
// The longest file name, in bytes, the file systems of the data home take (NAME_MAX).
constexpr std::size_t kMaxFileNameBytes = 255;
// The source the window gives a memory the owner writes.
constexpr char kOwnerSource[] = "manual";
// Ids and sources come from outside and may be megabytes long: a quoted one in a message keeps
// at most this many bytes.
constexpr std::size_t kQuotedBytes = 256;
// The inbox's path comes from the environment: a path in a message keeps at most this many
// characters.
constexpr std::size_t kShownPathChars = 512;

const std::vector<std::string>& item_fields() {
  static const std::vector<std::string> fields = {"id",      "source_app", "title",       "kind",
                                                  "content", "tags",       "published_at"};
  return fields;
}

void report(std::string_view code, std::string detail) {
  decision::report_fault(decision::make_fault(code, std::move(detail)));
}

bool is_item_file(const std::string& name) { return fs::path(name).extension() == ".json"; }

// The folder that holds "Lodestar": the user's data home, or the data folder.
fs::path inbox_home() {
  fs::path base = platform::local_app_data();
  if (base.empty()) base = data_folder();
  return base;
}

const fs::path& inbox_below_home() {
  static const fs::path relative = fs::path("Lodestar") / "inbox";
  return relative;
}

// The inbox folder, opened from the data home one component at a time without following a link
// in the place of "Lodestar" or "inbox": a sibling application must not be able to point the
// inbox at another folder whose files would then be read, renamed or deleted. With `create`,
// missing folders are made on the way.
Result<Folder> open_inbox(bool create = false) {
  const fs::path home = inbox_home();
  if (create) {
    if (Status s = create_dirs_private(home); !s.ok()) return err(s.error());
  }
  auto base = Folder::open(home, /*follow_link=*/true);
  if (!base.ok()) return err(base.error());
  return base->open_below(inbox_below_home(), create);
}

// ---- Parsed items kept between scans ---------------------------------------------------------

struct KeptItem {
  FileIdentity identity;
  bool settled = false;
  std::uint64_t watch_round = 0;  // the watch's round when the file was read
  std::string text;  // the bytes read, kept only while the file was not settled
  std::shared_ptr<const InboxItem> item;  // none for an entry that could not be read
  std::string error;  // why it could not be read
};

// What a scan leaves as it is (a claimed file waiting for its name, an entry that cannot be
// read) is reported once while it stays: each is noted under a key that names it as it is, and
// reported only the first time its key is noted.
class ReportedOnce {
 public:
  // True the first time `key` is noted: it is to be reported now.
  bool first(const std::string& key) { return noted_.insert(key).second; }
  // What went (or changed, and so has another key) is reported again should it come back.
  void forget(const std::string& key) { noted_.erase(key); }
  void keep_only(const std::unordered_set<std::string>& current) {
    std::erase_if(noted_, [&current](const std::string& key) { return !current.count(key); });
  }

 private:
  std::unordered_set<std::string> noted_;
};

struct ItemCache {
  std::mutex mutex;
  fs::path folder;
  std::map<std::string, KeptItem> entries;
  std::size_t parsed = 0;
  // The watch on the folder; a round lasts while it reports no change.
  FolderWatch watch;
  std::uint64_t watch_round = 0;
  bool quiet = false;  // no change since the last scan, as far as the watch can see
  // The claimed files reported as waiting for their names, by path.
  ReportedOnce waiting;
  // The entries of the folder left as they are because they cannot be read, by name and what
  // the entry is (see unreadable_key).
  ReportedOnce unreadable;
};

ItemCache& item_cache() {
  static ItemCache* cache = new ItemCache;  // never destroyed: scans may run at exit
  return *cache;
}

// True when the kept item of a file with this identity is known to be current without reading
// the file: it was settled when read, or the watch has seen no change since then (the watch
// cannot vouch for a file that has another name elsewhere).
bool still_current(const ItemCache& cache, const KeptItem& kept, const FileIdentity& identity) {
  if (!(kept.identity == identity)) return false;
  if (kept.settled) return true;
  return cache.quiet && kept.watch_round == cache.watch_round && identity.links == 1 &&
         !identity.through_link;
}

Status check_item_id(std::string_view id);
Status check_item_names_file(const InboxItem& item, std::string_view file);

// What the entry `name` of the open folder `dir_fd` is, taken from the entry itself (a link is
// not followed, so a link to nothing is an entry too); nothing when it is gone.
struct EntryKind {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  mode_t type = 0;  // the S_IFMT bits of its mode
};
std::optional<EntryKind> entry_kind_at(int dir_fd, const std::string& name) {
  struct stat st {};
  if (::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return EntryKind{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                   static_cast<mode_t>(st.st_mode & S_IFMT)};
}

// The item of the file `name`, whose identity (taken before the read, so that a change during
// the read shows at the next scan) is `identity`: the kept one while the file is unchanged, else
// read (and, when its bytes changed, parsed) and kept. A file that cannot be read or parsed (or
// names an item whose id cannot be a file name) gives the error: `read_error` tells which. What
// cannot be read for what it is (not a regular file, or text that is not UTF-8) is kept with its
// error, and not opened again while it is unchanged; a read that failed for a passing reason (too
// many open files, an I/O error, ...) is tried again at the next scan; what does not parse loses
// its entry.
Result<std::shared_ptr<const InboxItem>> cached_item(ItemCache& cache, const Folder& folder,
                                                     const std::string& name,
                                                     const std::optional<FileIdentity>& identity,
                                                     bool& read_error) {
  read_error = false;
  auto kept = cache.entries.find(name);
  if (identity && kept != cache.entries.end() && still_current(cache, kept->second, *identity)) {
    if (kept->second.item) return kept->second.item;
    read_error = true;
    return err(kept->second.error);
  }
  // The bytes are compared before they are checked: bytes read before were checked then.
  auto text = folder.read(name, kMaxInboxItemBytes);
  // Bytes equal to those read before give the same item, whatever happened to the file's times.
  const bool unchanged = text.ok() && kept != cache.entries.end() && kept->second.item &&
                         !kept->second.settled && kept->second.text == *text;
  const bool not_utf8 = text.ok() && !unchanged && !is_valid_utf8(*text);
  if (not_utf8) text = err(kNotUtf8);
  if (!text.ok()) {
    if (kept != cache.entries.end()) cache.entries.erase(kept);
    // A regular file over the bound is never an item: it is invalid like one that does not
    // parse, and set aside with it. Anything else that cannot be read is left as it is.
    read_error = !text.error().starts_with(kFileTooLarge);
    // The error lasts while the entry stays only when it tells what the entry is; a regular
    // file that could not be read now may well be read at the next scan.
    const auto lasting = [&] {
      if (not_utf8) return true;
      const auto entry = entry_kind_at(folder.fd(), name);
      return entry && entry->type != S_IFREG;
    };
    if (read_error && identity && lasting()) {
      cache.entries[name] = KeptItem{*identity, settled_at(*identity), cache.watch_round,
                                     std::string(), nullptr, text.error()};
    }
    return err(text.error());
  }
  const bool settled = identity && settled_at(*identity);
  if (unchanged) {
    if (identity) kept->second.identity = *identity;
    kept->second.watch_round = cache.watch_round;
    if (settled) {
      kept->second.settled = true;
      std::string().swap(kept->second.text);
    }
    return kept->second.item;
  }
  if (kept != cache.entries.end()) cache.entries.erase(kept);
  ++cache.parsed;
  auto item = read_inbox_item(*text);
  if (!item.ok()) return err(item.error());
  // Accept and reject find an item by its id, in the file "{id}.json": an id that cannot name
  // a file of this folder, or names another file than this one, makes an item that neither
  // could ever clear. It is an invalid item, quarantined like one that does not parse.
  if (Status id = check_item_id(item->id); !id.ok()) return err(id.error());
  if (Status file = check_item_names_file(*item, name); !file.ok()) return err(file.error());
  auto shared = std::make_shared<const InboxItem>(std::move(item).value());
  if (identity) {
    cache.entries[name] =
        KeptItem{*identity, settled, cache.watch_round,
                 settled ? std::string() : std::move(text).value(), shared, std::string()};
  }
  return shared;
}

// The text as a JSON string, its first kQuotedBytes bytes at most (cut between characters),
// followed by how many bytes were left out.
std::string quote_json(std::string_view text) {
  const std::size_t kept = utf8_prefix(text, kQuotedBytes).size();
  std::string quoted = json(std::string(text.substr(0, kept)))
                           .dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
  if (kept < text.size()) {
    quoted += "\u2026 (" + std::to_string(text.size() - kept) + " more bytes)";
  }
  return quoted;
}

Status check_item_id(std::string_view id) {
  if (is_safe_file_id(id)) return {};
  return err("Invalid inbox item id " + quote_json(id) + ": not a plain file name");
}

std::string item_file_name(std::string_view id) { return std::string(id) + ".json"; }

Status check_item_names_file(const InboxItem& item, std::string_view file) {
  if (item_file_name(item.id) == file) return {};
  return err("Inbox item id " + quote_json(item.id) + " does not name its file " +
             quote_json(file));
}

// An item may update a memory it brought in before, but never one that came from elsewhere
// (another application, or one the owner wrote).
Status check_replacement(const InboxItem& item) {
  if (Status s = check_memory_id(item.id); !s.ok()) return s;
  std::error_code ec;
  const fs::path file = data_folder() / memory_file_name(item.id);
  if (!fs::exists(fs::symlink_status(file, ec))) return {};
  auto existing = load_memory(item.id);
  if (!existing.ok()) {
    return err("Memory " + quote_json(item.id) + " already exists and cannot be read (" +
               existing.error() + "); not replaced");
  }
  if (existing->source != item.source_app) {
    return err("Memory " + quote_json(item.id) + " already exists from another source (" +
               quote_json(existing->source) + "); not replaced");
  }
  // The owner's own memories are never replaced, whatever source an item claims: those the add
  // form stored (by their id, whatever source was typed) and those marked "manual".
  if (existing->source == kOwnerSource || is_owner_memory_id(existing->id)) {
    return err("Memory " + quote_json(item.id) + " was written by the owner; not replaced");
  }
  return {};
}

}  // namespace

fs::path inbox_dir() { return inbox_home() / inbox_below_home(); }

Status ensure_inbox_dir() {
  auto folder = open_inbox(/*create=*/true);
  // A link on the way is left as it is; the operations that would use it report it.
  if (!folder.ok() && folder.error() != Folder::kLinkNotFollowed) {
    return err("Cannot create inbox dir " + inbox_dir().string() + ": " + folder.error());
  }
  return {};
}

namespace {

// The item of `text`, without its digest (the caller has it, or takes it once it parsed).
Result<InboxItem> parse_item(std::string_view text) {
  // The content is the sender's own JSON: a key given twice there keeps its last value.
  auto doc = parse_strict(text, PayloadField{"content", 4});
  if (!doc.ok()) return err(doc.error());
  RecordReader r(*doc, "InboxItem", item_fields());
  InboxItem item;
  item.id = r.str("id");
  item.source_app = r.str("source_app");
  item.title = r.str("title");
  item.kind = r.str("kind");
  item.content = r.any("content");
  item.tags = r.str_list("tags");
  item.published_at = r.str("published_at");
  if (!r.ok()) return err(r.error());
  return item;
}

}  // namespace

Result<InboxItem> read_inbox_item(std::string_view text) {
  auto item = parse_item(text);
  if (item.ok()) item->digest = sha256_of(text);
  return item;
}

std::string quarantine_name(const fs::path& item_file, unsigned attempt) {
  std::string stem = item_file.filename().stem().string();
  if (stem.empty() || !is_valid_utf8(stem)) stem = "inbox-item";
  const std::string tag = attempt > 1 ? "-" + std::to_string(attempt) : std::string();
  // A name longer than the file system takes could never be given: the stem is cut between
  // characters so that the whole name fits.
  stem = utf8_prefix(stem, kMaxFileNameBytes - tag.size() - (sizeof kQuarantineSuffix - 1));
  return stem + tag + kQuarantineSuffix;
}

namespace {

// ---- Claims (see inbox.h) --------------------------------------------------------------------

constexpr std::string_view kClaimPrefix = ".keepwell-claim-";
constexpr std::size_t kClaimTagDigits = 16;

// True for the name of a claim's folder: the prefix and 16 lower-case hex digits, nothing else.
bool is_claim_folder_name(std::string_view name) {
  if (name.size() != kClaimPrefix.size() + kClaimTagDigits || !name.starts_with(kClaimPrefix)) {
    return false;
  }
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(kClaimPrefix.size()), name.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Notes that the claimed file at `path` waits for its name; true the first time.
bool note_waiting(const fs::path& path) {
  ItemCache& cache = item_cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  return cache.waiting.first(path.string());
}

void report_waiting(std::string_view code, const fs::path& dir, const std::string& file,
                    const fs::path& at, const std::string& why) {
  report(code, "Inbox item " + (dir / file).string() + " cannot go back under its name (" + why +
                   "); it waits at " + at.string() + " and goes back once the name is free");
}

// One item file held by a claim: from `take` until `remove` or `put_back` (its destruction puts
// it back too) the file lies in the claim's folder under its own name.
class Claim {
 public:
  // Claims the entry `file` of `inbox`, the folder at `dir`. A file that cannot go back is
  // reported under `code`.
  static Result<Claim> take(Folder inbox, fs::path dir, std::string file, std::string_view code) {
    // A folder of its own, made afresh: a tag drawn again when its name is taken.
    for (int attempt = 0; attempt < 16; ++attempt) {
      std::array<std::uint8_t, kClaimTagDigits / 2> tag{};
      if (Status s = random_bytes(tag); !s.ok()) return err(s.error());
      std::string name = std::string(kClaimPrefix) + hex_encode(tag.data(), tag.size());
      auto folder = inbox.make_folder(name);
      if (!folder.ok()) {
        if (folder.error() == os_error_text(EEXIST)) continue;
        return err(folder.error());
      }
      if (Status moved = inbox.move_to(file, *folder, file); !moved.ok()) {
        (void)inbox.remove_folder(name);
        return err(moved.error());
      }
      fault_point("inbox item claimed");
      return Claim(std::move(inbox), std::move(folder).value(), std::move(dir), std::move(name),
                   std::move(file), code);
    }
    return err("No free name");
  }

  Claim(Claim&& other) noexcept
      : inbox_(std::move(other.inbox_)),
        folder_(std::move(other.folder_)),
        dir_(std::move(other.dir_)),
        name_(std::move(other.name_)),
        file_(std::move(other.file_)),
        code_(other.code_),
        held_(std::exchange(other.held_, false)) {}
  Claim& operator=(Claim&&) = delete;
  ~Claim() { put_back(); }

  // The claimed bytes: a regular file of bounded size only (a FIFO or a device never blocks
  // the read, a huge file is refused before it is read, a link is not followed).
  Result<std::string> read() const { return folder_.read(file_, kMaxInboxItemBytes); }

  // The end of an accept or reject: the claimed file goes, then its folder. A file that cannot
  // be removed goes back.
  Status remove() {
    fault_point("claimed item about to be removed");
    if (Status s = folder_.remove(file_); !s.ok()) {
      put_back();
      return s;
    }
    held_ = false;
    (void)inbox_.remove_folder(name_);
    return {};
  }

  // The claimed file back under its name, never over an entry: while the name is taken it waits
  // in the claim's folder, reported, for a scan to put it back.
  void put_back() {
    if (!held_) return;
    held_ = false;
    if (Status s = folder_.move_to(file_, inbox_, file_); !s.ok()) {
      const fs::path at = dir_ / name_ / file_;
      if (note_waiting(at)) report_waiting(code_, dir_, file_, at, s.error());
      return;
    }
    (void)inbox_.remove_folder(name_);
  }

 private:
  Claim(Folder inbox, Folder folder, fs::path dir, std::string name, std::string file,
        std::string_view code)
      : inbox_(std::move(inbox)),
        folder_(std::move(folder)),
        dir_(std::move(dir)),
        name_(std::move(name)),
        file_(std::move(file)),
        code_(code) {}

  Folder inbox_;
  Folder folder_;  // the claim's
  fs::path dir_;   // the inbox's path, for the reports
  std::string name_;  // of the claim's folder
  std::string file_;  // the item file's name, in the inbox and in the claim's folder
  std::string_view code_;
  bool held_ = true;
};

// Puts the item files that claims left in the inbox (`names`: its entries) back under their
// names, never over an entry, and removes each claim's folder once it is empty. Only folders
// named as claims are looked into, never through a link. True when a file went back.
bool put_back_claims(ItemCache& cache, const Folder& inbox, const fs::path& dir,
                     const std::vector<std::string>& names) {
  bool any = false;
  for (const auto& name : names) {
    if (!is_claim_folder_name(name)) continue;
    auto claim = inbox.open_below(name, /*create=*/false);
    if (!claim.ok()) continue;  // not a folder, or a link: no claim of ours
    auto held = claim->names();
    if (!held.ok()) continue;
    for (const auto& file : *held) {
      if (!is_item_file(file)) continue;
      const fs::path at = dir / name / file;
      if (Status s = claim->move_to(file, inbox, file); !s.ok()) {
        if (cache.waiting.first(at.string())) {
          report_waiting("KW_INBOX_READ_WARNING", dir, file, at, s.error());
        }
        continue;
      }
      cache.waiting.forget(at.string());
      any = true;
      report("KW_INBOX_READ_WARNING", "Inbox item " + (dir / file).string() +
                                          " put back from " + at.string() +
                                          ", where an accept or reject had claimed it");
    }
    (void)inbox.remove_folder(name);
  }
  return any;
}

// The key under which an entry that cannot be read is reported: its name and what the entry is
// (nothing when it is gone), never its times or size, so that a touched entry is the same one
// and another entry under the name has another key.
std::string unreadable_key(const std::string& name, const std::optional<EntryKind>& entry) {
  std::string key = name;
  key += '\0';
  if (entry) {
    for (const std::uint64_t n : {entry->device, entry->inode, std::uint64_t{entry->type}}) {
      key += std::to_string(n);
      key += ' ';
    }
  }
  return key;
}

// The items of the item files among `names`, the entries of the open inbox `folder` at `dir`,
// in the folder's order; called under the cache's lock. With `settle`, a file that is not an
// item is quarantined or reported as scan_inbox says; without, it is only left out.
InboxItems collect_items(ItemCache& cache, const Folder& folder, const fs::path& dir,
                         const std::vector<std::string>& names, bool settle) {
  if (cache.folder != dir) {
    cache.entries.clear();
    cache.unreadable = ReportedOnce();
    cache.watch.stop();
    cache.folder = dir;
  }
  // The watch is (re)started before any file is read, so that a change made after a file was
  // read shows at the next scan.
  cache.quiet = cache.watch.quiet(dir);
  if (!cache.quiet) {
    cache.watch.start(dir);
    ++cache.watch_round;
  }
  std::set<std::string> listed;
  std::unordered_set<std::string> unreadable;  // the keys of the entries found unreadable now
  InboxItems items;
  for (const auto& name : names) {
    if (!is_item_file(name)) continue;
    listed.insert(name);
    const std::optional<FileIdentity> identity = file_identity_at(folder.fd(), name.c_str());
    bool read_error = false;
    auto item = cached_item(cache, folder, name, identity, read_error);
    if (item.ok()) {
      items.push_back(std::move(item).value());
      continue;
    }
    if (!settle) continue;
    if (read_error) {
      // Left as it is, and reported once while it stays so: every page the window shows scans
      // the inbox.
      std::string key = unreadable_key(name, entry_kind_at(folder.fd(), name));
      if (cache.unreadable.first(key)) {
        report("KW_INBOX_READ_WARNING",
               "Inbox read failed at " + bounded_text((dir / name).string(), kShownPathChars) +
                   ": " + item.error());
      }
      unreadable.insert(std::move(key));
      continue;
    }
    const fs::path path = dir / name;
    // Never over an earlier quarantined file: a taken name moves on to "{stem}-2", "-3", ...
    // A rename that fails leaves the file, which is parsed, moved and reported again at the
    // next scan.
    auto moved = folder.rename_to_free_name(
        name, [&path](unsigned n) { return quarantine_name(path, n); });
    const fs::path target = dir / (moved.ok() ? *moved : quarantine_name(path));
    report("KW_INBOX_BAD_JSON", "Bad inbox JSON in " + path.string() + ": " + item.error() +
                                    ". Quarantined at " + target.string() + ".");
  }
  // The entries of files that went (accepted, rejected, removed or quarantined) go with them,
  // and an unreadable entry that went or changed is reported again should it be found again.
  std::erase_if(cache.entries, [&listed](const auto& entry) { return !listed.count(entry.first); });
  if (settle) cache.unreadable.keep_only(unreadable);
  return items;
}

}  // namespace

std::size_t count_inbox() {
  const fs::path dir = inbox_dir();
  auto folder = open_inbox();
  if (!folder.ok()) {
    report("KW_INBOX_COUNT_WARNING",
           "Inbox directory scan failed at " + dir.string() + ": " + folder.error());
    return 0;
  }
  auto names = folder->names();
  if (!names.ok()) {
    report("KW_INBOX_COUNT_WARNING",
           "Inbox directory scan failed at " + dir.string() + ": " + names.error());
    return 0;
  }
  ItemCache& cache = item_cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  return collect_items(cache, *folder, dir, *names, /*settle=*/false).size();
}

Result<InboxItems> scan_inbox() {
  if (Status s = ensure_inbox_dir(); !s.ok()) return err(s.error());
  const fs::path dir = inbox_dir();
  auto folder = open_inbox();
  if (!folder.ok()) {
    if (folder.error() != Folder::kLinkNotFollowed) return err("Read inbox dir: " + folder.error());
    // A link in the place of the inbox or a folder above it: nothing behind it is read, moved
    // or deleted.
    report("KW_INBOX_READ_WARNING", "Inbox read failed at " + dir.string() + ": " + folder.error());
    return InboxItems{};
  }
  auto names = folder->names();
  if (!names.ok()) return err("Read inbox dir: " + names.error());

  ItemCache& cache = item_cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  // What claims hold is an item of the folder again before the folder is read.
  if (put_back_claims(cache, *folder, dir, *names)) {
    names = folder->names();
    if (!names.ok()) return err("Read inbox dir: " + names.error());
  }
  InboxItems items = collect_items(cache, *folder, dir, *names, /*settle=*/true);
  // Byte order of the UTF-8 texts: std::string compares as unsigned char.
  std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
    return a->published_at < b->published_at;
  });
  return items;
}

std::size_t inbox_items_parsed_for_test() {
  ItemCache& cache = item_cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  return cache.parsed;
}

Memory memory_from_item(const InboxItem& item, std::string updated_at) {
  Memory m;
  m.id = item.id;
  m.kind = kind_from_name(item.kind).value_or(MemoryKind::Achievement);
  m.title = item.title;
  m.content = item.content;
  m.created_at = item.published_at;
  m.updated_at = std::move(updated_at);
  m.tags = item.tags;
  m.source = item.source_app;
  return m;
}

namespace {

// The claimed file of the item `id` and the bytes it holds.
struct ClaimedItem {
  Claim claim;
  std::string text;
};

// Claims "{id}.json" and reads it; the errors start with `failed` ("Read inbox item: ..."), and
// a file that cannot go back is reported under `code`.
Result<ClaimedItem> claim_item(std::string_view id, std::string_view failed,
                               std::string_view code) {
  const std::string prefix = std::string(failed) + ": ";
  auto folder = open_inbox();
  if (!folder.ok()) return err(prefix + folder.error());
  auto claim = Claim::take(std::move(folder).value(), inbox_dir(), item_file_name(id), code);
  if (!claim.ok()) return err(prefix + claim.error());
  auto text = claim->read();
  if (!text.ok()) return err(prefix + text.error());
  return ClaimedItem{std::move(claim).value(), std::move(text).value()};
}

}  // namespace

Result<std::string> import_shown_inbox_item(std::string_view id,
                                            const std::optional<ItemDigest>& shown, bool& changed) {
  changed = false;
  if (Status s = check_item_id(id); !s.ok()) return err(s.error());
  // Every return before the claim is removed puts the file back.
  auto claimed = claim_item(id, "Read inbox item", "KW_INBOX_ACCEPT_WARNING");
  if (!claimed.ok()) return err(claimed.error());
  const std::string& text = claimed->text;
  // Any change of the bytes counts, one that leaves them unreadable included.
  const ItemDigest digest = sha256_of(text);
  if (shown && *shown != digest) {
    changed = true;
    return err("Inbox item " + quote_json(id) + " changed since it was shown; not stored");
  }
  if (!is_valid_utf8(text)) return err(std::string("Read inbox item: ") + kNotUtf8);
  auto item = parse_item(text);
  if (!item.ok()) return err("Parse inbox item: " + item.error());
  item->digest = digest;
  if (Status s = check_item_names_file(*item, item_file_name(id)); !s.ok()) return err(s.error());
  if (!shown) {
    changed = true;
    return err("Inbox item " + quote_json(id) + " was not shown; not stored");
  }

  // A locked vault answers with the save's own text before anything is looked at.
  if (auto key = session_key(); !key.ok()) return err(key.error());
  if (Status s = check_replacement(*item); !s.ok()) return err(s.error());
  if (Status s = save_memory(memory_from_item(*item, rfc3339_utc(now_utc()))); !s.ok()) {
    return err(s.error());
  }
  // Stored: what goes now is the claimed file, whatever the item's name holds meanwhile.
  if (Status s = claimed->claim.remove(); !s.ok()) {
    report("KW_INBOX_ACCEPT_WARNING", "Inbox item " + quote_json(id) +
                                          " was stored, but its file could not be removed (" +
                                          s.error() + ") and stays in the inbox");
  }
  (void)append_activity(ActivityAction::MemoryStored,
                        activity_detail::accepted_inbox_item(item->title, item->source_app));
  return item->id;
}

Status delete_shown_inbox_item(std::string_view id, const std::optional<ItemDigest>& shown,
                               bool& changed) {
  changed = false;
  if (!is_safe_file_id(id)) {
    return err("Delete inbox item: invalid inbox item id " + quote_json(id) +
               ": not a plain file name");
  }
  auto claimed = claim_item(id, "Delete inbox item", "KW_INBOX_REJECT_WARNING");
  if (!claimed.ok()) return err(claimed.error());
  if (!shown || *shown != sha256_of(claimed->text)) {
    changed = true;
    return err("Inbox item " + quote_json(id) +
               (shown ? " changed since it was shown" : " was not shown") + "; not deleted");
  }
  if (Status s = claimed->claim.remove(); !s.ok()) return err("Delete inbox item: " + s.error());
  return {};
}

}  // namespace kw::vault
