/*
 * Keeps the owner's profile as one sealed data file (kProfileFile) holding compact JSON with five
 * keys in a fixed order. Saving turns the profile into that JSON and seals it under the session
 * key; loading unseals it, checks it is UTF-8, and reads it strictly with exactly those five
 * fields. load_profile_or_default puts an unreadable file aside and writes a fresh default in its
 * place, and touch_profile_unlock builds on that to record each unlock.
 */
#include "vault/profile.h"

#include <utility>

#include "common/files.h"
#include "common/strict_json.h"
#include "common/time.h"
#include "platform/process.h"
#include "vault/data_files.h"
#include "vault/session_key.h"

namespace kw::vault {
namespace {

// Drops a leading bracketed tag from a JSON exception message, so "[tag] message" becomes
// "message"; text without "] " after the "[" is kept whole.
std::string strip_json_tag(std::string what) {
  if (!what.empty() && what[0] == '[') {
    auto end = what.find("] ");
    if (end != std::string::npos) what = what.substr(end + 2);
  }
  return what;
}

}  // namespace

OwnerProfile default_profile() {
  OwnerProfile p;
  p.display_name = "Vault Owner";
  // The device name comes from the platform each time a default is built.
  p.device_label = platform::device_name();
  p.theme = "dark";
  p.last_unlocked = "";
  p.unlock_count = 0;
  return p;
}

Result<std::string> profile_to_json(const OwnerProfile& p) {
  try {
    ordered_json doc = ordered_json::object();
    doc["display_name"] = p.display_name;
    doc["device_label"] = p.device_label;
    doc["theme"] = p.theme;
    doc["last_unlocked"] = p.last_unlocked;
    doc["unlock_count"] = p.unlock_count;
    return to_compact(doc);
  } catch (const json::exception& ex) {
    return err(strip_json_tag(ex.what()));
  }
}

Result<OwnerProfile> profile_from_json(std::string_view text) {
  auto doc = parse_strict(text);
  if (!doc.ok()) return err(doc.error());
  RecordReader r(*doc, "OwnerProfile",
                 {"display_name", "device_label", "theme", "last_unlocked", "unlock_count"});
  OwnerProfile p;
  p.display_name = r.str("display_name");
  p.device_label = r.str("device_label");
  p.theme = r.str("theme");
  p.last_unlocked = r.str("last_unlocked");
  // The reads are checked once, through r.ok(), after all five fields are read.
  p.unlock_count = r.u64("unlock_count");
  if (!r.ok()) return err(r.error());
  return p;
}

Result<OwnerProfile> load_profile() {
  auto read = sealed_read(kProfileFile);
  if (!read.ok()) return err(read.error());
  const Bytes& plain = read->plaintext;
  std::string_view text(reinterpret_cast<const char*>(plain.data()), plain.size());
  if (!is_valid_utf8(text)) return err("Invalid UTF-8 in profile");
  auto profile = profile_from_json(text);
  if (!profile.ok()) return err("Profile deserialize error: " + profile.error());
  return profile;
}

Status save_profile(const OwnerProfile& profile) {
  // A locked vault is reported before any serializing.
  if (auto key = session_key(); !key.ok()) return err(key.error());
  auto text = profile_to_json(profile);
  if (!text.ok()) return err("Serialize error: " + text.error());
  return sealed_write(kProfileFile, *text);
}

Result<OwnerProfile> load_profile_or_default() {
  auto loaded = load_profile();
  if (loaded.ok()) return loaded;
  // While the vault is locked the lock error is returned and the existing file is left alone.
  if (auto key = session_key(); !key.ok()) return err(key.error());
  // A profile that is there but does not read (damaged, sealed under another key, a folder in
  // its place) goes aside, kept for a repair, and a fresh default takes its place. Where it
  // cannot be moved it stays as it is and the caller gets the reason.
  if (!data_file_absent(kProfileFile)) {
    if (auto aside =
            kw::set_aside_damaged(data_folder() / kProfileFile, loaded.error(), kProfileLogTarget);
        !aside.ok()) {
      // The file could not be set aside, so the original load error is returned and no default is
      // written.
      return loaded;
    }
  }
  OwnerProfile fresh = default_profile();
  if (Status s = save_profile(fresh); !s.ok()) return err(s.error());
  return fresh;
}

Status touch_profile_unlock() {
  auto profile = load_profile_or_default();
  if (!profile.ok()) return err(profile.error());
  OwnerProfile p = std::move(profile).value();
  p.last_unlocked = rfc3339_utc(now_utc());
  // Loaded values are updated in place, so the other three fields keep what was stored.
  p.unlock_count += 1;
  return save_profile(p);
}

}  // namespace kw::vault
