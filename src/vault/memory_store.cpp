#include "vault/memory_store.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "common/file_id.h"
#include "common/log.h"
#include "vault/activity_log.h"
#include "vault/data_files.h"
#include "vault/session_key.h"

namespace kw::vault {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 6> kKindNames = {
    "achievement", "evidence", "reflection", "aspiration", "snapshot", "connection"};

const std::vector<std::string>& memory_fields() {
  static const std::vector<std::string> fields = {"id",         "kind",       "title", "content",
                                                  "created_at", "updated_at", "tags",  "source"};
  return fields;
}

// JSON text of a string (quoted and escaped); throws on text that is not UTF-8.
void append_string(std::string& out, std::string_view s) {
  out += json(s).dump(-1, ' ', false, nlohmann::detail::error_handler_t::strict);
}

std::string strip_json_tag(std::string what) {
  if (!what.empty() && what[0] == '[') {
    auto end = what.find("] ");
    if (end != std::string::npos) what = what.substr(end + 2);
  }
  return what;
}

Result<MemoryKind> read_kind(const json& v) {
  if (!v.is_string()) {
    return err("invalid type: " + describe_json(v) + ", expected variant identifier");
  }
  const auto& name = v.get_ref<const std::string&>();
  if (auto k = kind_from_name(name)) return *k;
  std::string expected;
  for (std::size_t i = 0; i < kKindNames.size(); ++i) {
    expected += (i ? ", `" : "`") + std::string(kKindNames[i]) + "`";
  }
  return err("unknown variant `" + name + "`, expected one of " + expected);
}

Result<Memory> load_with_key(const VaultKey& key, std::string_view id) {
  if (Status s = check_memory_id(id); !s.ok()) return err(s.error());
  auto env = read_envelope(memory_file_name(id));
  if (!env.ok()) return err(env.error());
  auto plain = decrypt_envelope(key, *env);
  if (!plain.ok()) return err(plain.error());
  std::string_view text(reinterpret_cast<const char*>(plain->data()), plain->size());
  if (!is_valid_utf8(text)) return err("Invalid UTF-8 in decrypted memory");
  auto memory = memory_from_json(text);
  if (!memory.ok()) return err("Deserialize error: " + memory.error());
  return std::move(memory).value();
}

}  // namespace

std::string_view kind_name(MemoryKind kind) {
  return kKindNames[static_cast<std::size_t>(kind)];
}

std::optional<MemoryKind> kind_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kKindNames.size(); ++i) {
    if (kKindNames[i] == name) return static_cast<MemoryKind>(i);
  }
  return std::nullopt;
}

Result<std::string> memory_to_json(const Memory& m) {
  try {
    std::string out;
    out.reserve(256 + m.title.size() + m.source.size());
    out += "{\"id\":";
    append_string(out, m.id);
    out += ",\"kind\":";
    append_string(out, kind_name(m.kind));
    out += ",\"title\":";
    append_string(out, m.title);
    out += ",\"content\":";
    out += to_compact(m.content);
    out += ",\"created_at\":";
    append_string(out, m.created_at);
    out += ",\"updated_at\":";
    append_string(out, m.updated_at);
    out += ",\"tags\":[";
    for (std::size_t i = 0; i < m.tags.size(); ++i) {
      if (i) out += ',';
      append_string(out, m.tags[i]);
    }
    out += "],\"source\":";
    append_string(out, m.source);
    out += '}';
    return out;
  } catch (const json::exception& e) {
    return err(strip_json_tag(e.what()));
  }
}

ordered_json memory_to_document(const Memory& m) {
  ordered_json doc = ordered_json::object();
  doc["id"] = m.id;
  doc["kind"] = std::string(kind_name(m.kind));
  doc["title"] = m.title;
  doc["content"] = ordered_json(m.content);  // keeps the content's byte-ordered keys
  doc["created_at"] = m.created_at;
  doc["updated_at"] = m.updated_at;
  doc["tags"] = m.tags;
  doc["source"] = m.source;
  return doc;
}

Result<Memory> memory_from_json(std::string_view text) {
  auto doc = parse_strict(text);
  if (!doc.ok()) return err(doc.error());
  RecordReader r(*doc, "Memory", memory_fields());
  Memory m;
  m.id = r.str("id");
  if (const json* k = r.raw("kind")) {
    auto kind = read_kind(*k);
    if (!kind.ok()) {
      r.fail(kind.error());
    } else {
      m.kind = *kind;
    }
  }
  m.title = r.str("title");
  if (const json* c = r.raw("content")) m.content = std::move(const_cast<json&>(*c));
  m.created_at = r.str("created_at");
  m.updated_at = r.str("updated_at");
  m.tags = r.str_list("tags");
  m.source = r.str("source");
  if (!r.ok()) return err(r.error());
  return m;
}

Status check_memory_id(std::string_view id) {
  if (is_safe_file_id(id)) return {};
  std::string shown = json(std::string(id)).dump(-1, ' ', false,
                                                 nlohmann::detail::error_handler_t::replace);
  return err("Invalid memory id " + shown + ": not a plain file name");
}

std::string memory_file_name(std::string_view id) {
  std::string name = kMemoriesFolder;
  name += '/';
  name += id;
  name += ".enc";
  return name;
}

std::string memory_id_of_file(std::string_view file_name) {
  constexpr std::string_view ext = ".enc";
  if (file_name.size() >= ext.size() && file_name.substr(file_name.size() - ext.size()) == ext) {
    file_name.remove_suffix(ext.size());
  }
  return std::string(file_name);
}

Status save_memory(const Memory& memory) {
  if (Status s = check_memory_id(memory.id); !s.ok()) return s;
  // A locked vault reports that before anything else.
  if (auto key = session_key(); !key.ok()) return err(key.error());
  auto text = memory_to_json(memory);
  if (!text.ok()) return err("Serialize error: " + text.error());
  if (Status s = sealed_write(memory_file_name(memory.id), *text); !s.ok()) return s;
  (void)append_activity(ActivityAction::MemoryStored, "Stored: " + memory.title);
  return {};
}

Result<Memory> load_memory(std::string_view id) {
  if (Status s = check_memory_id(id); !s.ok()) return err(s.error());
  auto key = session_key();
  if (!key.ok()) return err(key.error());
  return load_with_key(*key, id);
}

std::vector<std::string> list_memory_files() {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(data_folder() / kMemoriesFolder, ec);
  if (ec) return names;
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    const fs::path& p = it->path();
    if (p.extension() != ".enc") continue;
    std::string name = p.filename().string();
    if (!is_valid_utf8(name)) continue;
    names.push_back(std::move(name));
  }
  return names;
}

std::vector<Memory> list_memories() {
  std::vector<Memory> out;
  auto key = session_key();
  if (!key.ok()) return out;
  const auto files = list_memory_files();
  out.reserve(files.size());
  for (const auto& file : files) {
    auto m = load_with_key(*key, memory_id_of_file(file));
    if (!m.ok()) {
      log::warn(kMemoryLogTarget, "Skip corrupt memory " + file + ": " + m.error());
      continue;
    }
    out.push_back(std::move(m).value());
  }
  // Byte-wise on the UTF-8 texts: std::string compares as unsigned char.
  std::stable_sort(out.begin(), out.end(), [](const Memory& a, const Memory& b) {
    return a.updated_at > b.updated_at;
  });
  return out;
}

std::map<std::string, std::size_t> count_by_kind(const std::vector<Memory>& memories) {
  std::map<std::string, std::size_t> counts;
  for (const auto& m : memories) ++counts[std::string(kind_name(m.kind))];
  return counts;
}

std::map<std::string, std::size_t> count_memories_by_kind() {
  return count_by_kind(list_memories());
}

}  // namespace kw::vault
