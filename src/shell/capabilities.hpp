// The operations of the shell's plug-ins that the page may call. Everything else is refused.
#pragma once

#include <string_view>

namespace vantor::shell {

enum class Grant {
    allowed,
    unsupported, // granted, but nothing in this application provides it
    refused,
};

Grant check_grant(std::string_view plugin, std::string_view operation);

} // namespace vantor::shell
