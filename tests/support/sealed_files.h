#pragma once
// Sealed files as a vault leaves them, and damaged the way a bad copy damages them.

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "common/files.h"
#include "vault/crypto.h"

namespace kw::test {

// `sealed` (an envelope's JSON) with the first character of its ciphertext changed to another
// base64 character: still an envelope with the same salt, but it no longer opens.
inline std::string with_one_ciphertext_character_changed(const std::string& sealed) {
  auto env = vault::envelope_from_json(sealed);
  if (!env.ok() || env->ciphertext.empty()) return sealed;
  env->ciphertext[0] = env->ciphertext[0] == 'A' ? 'B' : 'A';
  return vault::envelope_to_json(*env);
}

// `sealed` with the first hex digit of its salt field changed: it carries another salt, but as
// the key is not derived from that field, it still opens under the key that sealed it.
inline std::string with_the_salt_field_changed(const std::string& sealed) {
  auto env = vault::envelope_from_json(sealed);
  if (!env.ok() || env->salt.empty()) return sealed;
  env->salt[0] = env->salt[0] == '0' ? '1' : '0';
  return vault::envelope_to_json(*env);
}

// Every file below `root` (links not followed) that is an envelope carrying `salt_hex`.
inline std::vector<std::filesystem::path> files_sealed_with(const std::filesystem::path& root,
                                                            const std::string& salt_hex) {
  namespace fs = std::filesystem;
  std::vector<fs::path> found;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    auto bytes = read_file(it->path());
    if (!bytes.ok()) continue;
    auto env = vault::envelope_from_json(*bytes);
    if (env.ok() && env->salt == salt_hex) found.push_back(it->path());
  }
  return found;
}

}  // namespace kw::test
