// Standard base64 (RFC 4648, with padding): how file bytes travel to the page as JSON text.
#pragma once

#include <string>
#include <string_view>

namespace vantor::shell {

std::string base64_encode(std::string_view bytes);

} // namespace vantor::shell
