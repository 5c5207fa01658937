#pragma once
#include <optional>
#include <string>

namespace kw::platform {

// The value of an environment variable, or nothing when it is not set. An empty value is
// returned as an empty text (set, but empty).
std::optional<std::string> get_env(const char* name);

}  // namespace kw::platform
