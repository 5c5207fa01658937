/*
 * Reads one environment variable, telling an unset variable apart from one that is set but empty.
 */
#include "platform/env.h"

#include <cstdlib>

namespace kw::platform {

std::optional<std::string> get_env(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

}  // namespace kw::platform
