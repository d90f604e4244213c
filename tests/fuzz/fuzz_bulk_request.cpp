// Any bulk request body, cut into pieces where the input says: the arguments must not depend on
// where the body was cut, and the reply to them must be formed without failing.
#include "shell/bulk_request.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace vantor::shell;

namespace {

nlohmann::json args_of(std::string_view body, std::size_t piece) {
    BulkBody bulk(body.size());
    for (std::size_t at = 0; at < body.size(); at += piece) bulk.append(body.substr(at, piece));
    return std::move(bulk).take_args();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::size_t piece = 1 + data[0] % 64;
    std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
    nlohmann::json whole = args_of(body, body.size() + 1);
    if (!whole.is_object()) std::abort();
    if (args_of(body, piece) != whole) std::abort();
    BulkReply reply = bulk_reply(vantor::Result<nlohmann::json>(whole));
    if (reply.status != 200) std::abort();
    return 0;
}
