// The bulk endpoint's wire format, free of GTK so that it can be fuzzed. A call whose request or
// answer may be large (a command carrying a project document, a plug-in operation answering
// bytes) is posted to "app://localhost/__bulk/<name>": the name is the URL's only part. The
// request body is one line of JSON, {"args": the other arguments, "bulkKey": name}, then the raw
// bytes of the argument named by bulkKey. No whole document is ever parsed or escaped as JSON.
#pragma once

#include "common/result.hpp"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vantor::shell {

// A request body put together as it arrives in pieces, so that neither part is ever moved or
// zero-filled at its full size.
class BulkBody {
  public:
    // `expected`: the whole body's announced length (0 when unknown), reserved for the bulk part.
    explicit BulkBody(std::size_t expected = 0) : expected_(expected) {}

    void append(std::string_view piece);

    // The call's arguments: the head's `args` object (anything else gives no arguments), and,
    // when the head names a `bulkKey` and a line follows, the rest of the body as that argument.
    nlohmann::json take_args() &&;

  private:
    std::size_t expected_;
    std::string head_;
    std::string bulk_;
    bool has_bulk_ = false;
};

struct BulkReply {
    unsigned status;          // 200, or 422 for an error
    const char* content_type; // says how the body reads
    std::variant<std::string, std::vector<std::uint8_t>> body;
};

// A string answer is its raw UTF-8 text, bytes go as they are, any other value as JSON; an error
// is its text with status 422.
BulkReply bulk_reply(Result<nlohmann::json> answer);

} // namespace vantor::shell
