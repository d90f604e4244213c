// Standard base64 (RFC 4648, with padding): how bytes travel to the page inside JSON text.
#pragma once

#include <string>
#include <string_view>

namespace vantor {

std::string base64_encode(std::string_view bytes);

} // namespace vantor
