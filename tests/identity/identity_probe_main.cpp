// A program that destroys the vault of the data folder its environment names ("destroy
// <passphrase>": with the key the passphrase gives held, as an unlocked window holds it, with
// nothing written to open it), or creates one there ("create <passphrase>"), for the tests that
// kill either midway. It writes one byte to standard output just before it starts. With KW_PROBE_KILL_AT=N set it kills
// itself at the Nth fault point it passes, after writing that point's name to standard output
// ("killed at <name>\n").
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "common/fault_point.h"
#include "vault/crypto.h"
#include "vault/data_files.h"
#include "vault/identity.h"
#include "vault/session_key.h"

namespace {

long kill_at = 0;
long passed = 0;

void count_point(const char* where) {
  if (++passed != kill_at) return;
  const std::string line = std::string("killed at ") + where + "\n";
  (void)!::write(STDOUT_FILENO, line.data(), line.size());
  ::raise(SIGKILL);
}

// Holds the key `passphrase` gives for the vault of the data folder.
bool hold_key(const char* passphrase) {
  namespace vault = kw::vault;
  auto meta = vault::read_vault_meta();
  if (!meta.ok()) return false;
  auto salt = vault::hex_decode(meta->salt);
  if (!salt.ok()) return false;
  auto key = vault::derive_key(passphrase, *salt);
  return key.ok() && vault::store_session_key(*key).ok();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if ((mode != "destroy" && mode != "create") || argc < 3) return 3;
  if (mode == "destroy" && !hold_key(argv[2])) return 4;
  if (const char* at = ::getenv("KW_PROBE_KILL_AT")) {
    kill_at = std::strtol(at, nullptr, 10);
    kw::fault_point_hook = count_point;
  }
  if (::write(STDOUT_FILENO, "r", 1) != 1) return 2;
  const kw::Status done =
      mode == "destroy" ? kw::vault::destroy_all() : kw::vault::create_vault(argv[2]);
  return done.ok() ? 0 : 1;
}
