// A program that destroys the vault of the data folder its environment names, for the tests
// that kill a destroy midway. It writes one byte to standard output just before it starts.
#include <unistd.h>

#include "vault/identity.h"

int main() {
  if (::write(STDOUT_FILENO, "r", 1) != 1) return 2;
  return kw::vault::destroy_all().ok() ? 0 : 1;
}
