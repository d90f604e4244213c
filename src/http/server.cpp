/*
 * Runs the file server on asio coroutines. start_server binds and hands the acceptor to
 * accept_loop, which spawns one session per connection on its own strand. Each session reads a
 * request, gets a Reply from reply_to and writes it with send_reply, until the client or a limit
 * ends the connection. init starts the process's server from a task posted to the io_context and
 * records its port in an atomic cell that http_port and get_http_info read. Every wait is bounded
 * by the idle timeout.
 */
#include "http/server.hpp"

#include "common/report.hpp"
#include "http/reply.hpp"
#include "net/interfaces.hpp"

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>

#include <atomic>
#include <cstdio>

namespace vantor::http {

namespace {

namespace beast = boost::beast;
using asio::ip::tcp;
using boost::system::error_code;

// A GET carries no body; anything larger than this is not a request for a file.
constexpr std::uint64_t body_limit = 64 * 1024;
// A request head above this makes Beast's read fail, and the session answers that with 400.
constexpr std::uint32_t header_limit = 16 * 1024;

// Atomic because it is filled by the task on the io_context and read by whoever asks for the port.
std::atomic<std::uint16_t> port_cell{0}; // `HTTP_PORT`; 0 while empty

// Sends the head and the body together: the kernel takes as much per write as the socket
// allows, and a client that stops reading for `idle_timeout` is dropped.
asio::awaitable<bool> send_reply(beast::tcp_stream& stream, const Reply& reply, bool keep_alive,
                                 std::chrono::milliseconds idle_timeout) {
    std::string head = reply_head(reply, keep_alive);
    // The second buffer stays empty for HEAD, refusals and zero-length slices.
    std::array<asio::const_buffer, 2> buffers{asio::buffer(head), asio::const_buffer()};
    if (reply.send_body && reply.count > 0)
        buffers[1] = asio::buffer(reply.file->data() + reply.offset, reply.count);
    std::size_t total = head.size() + buffers[1].size();
    std::size_t sent = 0;
    while (sent < total) {
        // The timer restarts before each write, so a slow client that keeps taking bytes is not
        // cut off; only a write that makes no progress for a whole timeout fails.
        stream.expires_after(idle_timeout);
        error_code ec;
        std::array<asio::const_buffer, 2> rest = buffers;
        // Skips what was sent across both buffers: with a 200-byte head, a 1000-byte body and 450
        // bytes sent, the head is skipped whole and the body starts at its byte 250.
        std::size_t skip = sent;
        for (auto& b : rest) {
            std::size_t cut = std::min(skip, b.size());
            b += cut;
            skip -= cut;
        }
        sent +=
            co_await stream.async_write_some(rest, asio::redirect_error(asio::use_awaitable, ec));
        // A timeout or a broken socket ends the reply, and the caller then drops the connection.
        if (ec) co_return false;
    }
    co_return true;
}

asio::awaitable<void> session(beast::tcp_stream stream, FileTable& files,
                              std::chrono::milliseconds idle_timeout) {
    // Lives across requests, so bytes the client sent ahead for its next request are kept.
    beast::flat_buffer buffer;
    for (;;) {
        // A new parser each time, since a Beast parser reads one message.
        beast::http::request_parser<beast::http::string_body> parser;
        parser.body_limit(body_limit);
        parser.header_limit(header_limit);
        stream.expires_after(idle_timeout);
        error_code ec;
        co_await beast::http::async_read(stream, buffer, parser,
                                         asio::redirect_error(asio::use_awaitable, ec));
        // These are the ordinary ends of a connection, whether closed, reset, idle or cancelled;
        // they end it without a reply.
        if (ec == beast::http::error::end_of_stream || ec == beast::error::timeout ||
            ec == asio::error::operation_aborted || ec == asio::error::eof ||
            ec == asio::error::connection_reset)
            break;
        if (ec) {
            // A malformed or oversized request: say so, then hang up.
            unsigned status = ec == beast::http::error::body_limit ? 413 : 400;
            // The error reply is sent without keep-alive and its outcome is ignored, since the
            // connection closes either way.
            co_await send_reply(stream, status_reply(status), false, idle_timeout);
            break;
        }
        const auto& request = parser.get();
        bool keep_alive = request.keep_alive();
        Reply reply;
        // A throw while routing becomes a reported 500, and the connection stays open if
        // keep-alive was asked for.
        try {
            reply = reply_to(request.base(), files);
        } catch (const std::exception& e) {
            fail("Error serving file", e.what());
            reply = status_reply(500);
        }
        // Leaves after a failed write, or after any request that asked to close.
        if (!co_await send_reply(stream, reply, keep_alive, idle_timeout) || !keep_alive) break;
    }
    error_code ignored;
    // Half-closes the sending side so the client sees the end of the data; the client may already
    // be gone, so the error is ignored.
    stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
}

asio::awaitable<void> accept_loop(tcp::acceptor acceptor, FileTable& files, ServerOptions options) {
    auto io = acceptor.get_executor();
    asio::steady_timer pause(io);
    for (;;) {
        error_code ec;
        tcp::socket socket = co_await acceptor.async_accept(
            asio::make_strand(io), asio::redirect_error(asio::use_awaitable, ec));
        // Once the acceptor is closed, the loop ends instead of retrying.
        if (!acceptor.is_open()) co_return;
        if (ec) {
            // Out of descriptors and the like: the server must outlive it. Let a moment pass.
            fail("http accept", ec);
            pause.expires_after(std::chrono::milliseconds(100));
            co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, ec));
            continue;
        }
        auto strand = socket.get_executor();
        asio::co_spawn(strand,
                       session(beast::tcp_stream(std::move(socket)), files, options.idle_timeout),
                       ReportFailure("http session")); // nothing a client does ends the server
    }
}

} // namespace

Result<std::uint16_t> start_server(asio::io_context& io, FileTable& files,
                                   const tcp::endpoint& where, ServerOptions options) {
    tcp::acceptor acceptor(io);
    error_code ec;
    acceptor.open(where.protocol(), ec);
    // Each step runs only if every step before it succeeded; reuse_address lets a restart bind a
    // port still held by closing connections.
    if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(where, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return Error{ec.message()};
    // With port 0 in `where`, only the bound endpoint tells which port was chosen.
    auto local = acceptor.local_endpoint(ec);
    if (ec) return Error{ec.message()};
    // The acceptor moves into the loop, which owns it from here; start_server returns before any
    // connection is accepted.
    asio::co_spawn(io, accept_loop(std::move(acceptor), files, options),
                   ReportFailure("http accept loop"));
    return local.port();
}

void init(asio::io_context& io, std::uint16_t port_setting) {
    // Runs once io runs, on one of its threads, so init itself never blocks and never reports
    // failure to its caller.
    asio::post(io, [&io, port_setting] {
        tcp::endpoint any(asio::ip::address_v4::any(), port_setting); // "0.0.0.0:0" by default
        auto port = start_server(io, process_files(), any);
        if (!port) {
            fail("Error binding to port", port.error());
            return;
        }
        std::uint16_t expected = 0;
        // Fills the cell only while it is empty, so a second init cannot replace the first port.
        port_cell.compare_exchange_strong(expected, port.value());
        print_line(stdout, "HTTP Server listening on 0.0.0.0:" + std::to_string(port.value()));
    });
}

std::optional<std::uint16_t> http_port() {
    auto port = port_cell.load();
    if (port == 0) return std::nullopt;
    return port;
}

Result<nlohmann::ordered_json> get_http_info() {
    auto port = http_port();
    // Without a port a locator could not be told where to fetch from.
    if (!port) return Error{"HTTP server not listening"};
    nlohmann::ordered_json addrs = nlohmann::ordered_json::array();
    // If the interfaces cannot be listed, local_addrs is an empty array and the port is still
    // reported.
    if (auto interfaces = net::ipv4_interfaces()) {
        for (const auto& interface : interfaces.value()) {
            nlohmann::ordered_json entry;
            entry["ip"] = interface.address;
            entry["subnet_mask"] = net::subnet_mask(interface.prefix);
            addrs.push_back(std::move(entry));
        }
    }
    nlohmann::ordered_json info;
    info["port"] = *port;
    info["local_addrs"] = std::move(addrs);
    return info;
}

} // namespace vantor::http
