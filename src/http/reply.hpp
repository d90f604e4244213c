// The answer to one HTTP request, decided without any socket: the route "/{name}", its methods,
// the byte-range rules and the permissive cross-origin policy.
#pragma once

#include "http/file_table.hpp"

#include <boost/beast/http/message.hpp>

#include <string>
#include <utility>
#include <vector>

namespace vantor::http {

struct Reply {
    unsigned status = 200;
    // Header fields in the order they are sent.
    std::vector<std::pair<std::string, std::string>> fields;
    // The body is `count` bytes of `file` from `offset`; it is left out for HEAD.
    SharedBytes file;
    std::size_t offset = 0;
    std::size_t count = 0;
    bool send_body = true;
};

Reply reply_to(const boost::beast::http::request_header<>& request, const FileTable& files);

// An empty answer with `status` and the cross-origin policy.
Reply status_reply(unsigned status);

// The status line and header fields, ending with the empty line.
std::string reply_head(const Reply& reply, bool keep_alive);

// The name that a request target asks for ("/a%20b?x" gives "a b"); empty when the target is
// not one path segment below the root.
std::string file_name_of(std::string_view target);

} // namespace vantor::http
