// The bulk endpoint's wire format, free of GTK so that it can be fuzzed. A command whose request
// or answer may be large is posted to "app://localhost/__bulk/<command>". The request body is one
// line of JSON, {"args": the other arguments, "bulkKey": name}, then the raw UTF-8 bytes of the
// largest string argument; a string answer goes back as raw bytes too. No whole document is ever
// parsed or escaped as JSON.
#pragma once

#include "common/result.hpp"

#include <nlohmann/json.hpp>
#include <string>

namespace vantor::shell {

// The command's arguments from a request body: the head's `args` object (anything else gives no
// arguments), and, when the head names a `bulkKey` and a line follows, the rest of the body as
// that argument.
nlohmann::json parse_bulk_body(std::string body);

struct BulkReply {
    int status; // 200, or 422 for an error
    std::string body;
};

// A successful answer starts with one character saying how the rest reads: "T" raw text, "J"
// JSON. An error is its plain text.
BulkReply bulk_reply(Result<nlohmann::json> answer);

} // namespace vantor::shell
