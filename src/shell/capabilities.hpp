// The operations of the shell's plug-ins that the page may call. Everything else is refused. A
// grant says nothing about whether a plug-in provides the operation: the plug-ins' own tables do.
#pragma once

#include <string_view>

namespace vantor::shell {

enum class Grant {
    allowed,
    refused,
};

Grant check_grant(std::string_view plugin, std::string_view operation);

} // namespace vantor::shell
