// The file server: HTTP/1.1 on all IPv4 interfaces at an operating-system-chosen port, from which
// locators download firmware images registered with `add_file`.
#pragma once

#include "common/result.hpp"
#include "common/runtime.hpp"
#include "http/files.hpp"

#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

namespace vantor::http {

struct ServerOptions {
    // How long a connection may wait for a request, or for the client to take more of a
    // response, before it is closed.
    std::chrono::milliseconds idle_timeout = std::chrono::seconds(30);
};

// Binds `where` and serves `files` on `io` until `io` stops; answers the bound port.
Result<std::uint16_t> start_server(asio::io_context& io, FileTable& files,
                                   const asio::ip::tcp::endpoint& where,
                                   ServerOptions options = {});

// Starts the process's server on "0.0.0.0:`port`" (0: the system chooses) as a task on `io`
// and returns at once. It prints "HTTP Server listening on {}" or "Error binding to port: {}"
// and fills `HTTP_PORT`.
void init(asio::io_context& io, std::uint16_t port = 0);

// `HTTP_PORT`: the process's server port, once it listens.
std::optional<std::uint16_t> http_port();

// `HttpInfo` {"port", "local_addrs": [{"ip", "subnet_mask"}]} with the keys in that order.
// Error: "HTTP server not listening" while the server has no port.
Result<nlohmann::ordered_json> get_http_info();

} // namespace vantor::http
