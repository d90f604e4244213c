// The comma-separated fields of a "+OKBLEDEVICE_INFO=" reply.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace devsim::testing {

inline std::vector<std::string> info_fields(const std::string& reply) {
    constexpr std::string_view prefix = "+OKBLEDEVICE_INFO=";
    // Assumes the reply starts with the prefix: only the prefix's length is skipped, and the text
    // itself is not checked.
    std::string rest = reply.substr(prefix.size());
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        auto comma = rest.find(',', start);
        // On the last field comma is npos, so substr takes the rest. "a,,b" yields "a", "", "b",
        // keeping empty fields.
        out.push_back(rest.substr(start, comma - start));
        if (comma == std::string::npos) return out;
        start = comma + 1;
    }
}

} // namespace devsim::testing
