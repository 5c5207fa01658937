#pragma once
#include <string_view>

namespace kw::app {

// The program's version: shown in the start-up banner, compared by the self-updater, stored in
// the diagnostics records and carried by the ShellContext.
inline constexpr std::string_view APP_VERSION = KW_APP_VERSION;

}  // namespace kw::app
