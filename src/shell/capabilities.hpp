// The operations of the shell's plug-ins that the page may call. Everything else is refused. The
// plug-ins' own tables and these grants name the same operations (the registry refuses a plug-in
// whose table differs); a few granted operations are provided by nothing.
#pragma once

#include <string_view>
#include <vector>

namespace vantor::shell {

enum class Grant {
    allowed,
    refused,
};

Grant check_grant(std::string_view plugin, std::string_view operation);

// The granted operations that the plug-in named `plugin` provides: each one it must declare, and
// the only ones it may. None for a name without grants or whose grants nothing provides.
std::vector<std::string_view> provided_operations(std::string_view plugin);

} // namespace vantor::shell
