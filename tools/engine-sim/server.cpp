/*
 * Accepts TCP connections and runs one coroutine per connection that reads a request's header,
 * picks the operation and its configured fault, reads the body (throttled for uploads), and writes
 * a CORS preflight, a faulted answer or the Engine's reply, looping while keep-alive holds.
 * Server::State bundles the io_context, the Engine and the acceptor, and is shared through
 * shared_ptr by the accept loop and every connection. start must be called to bind and spawn the
 * accept loop. The destructor closes the acceptor, which ends the loop with operation_aborted.
 */
#include "server.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/http/vector_body.hpp>

#include <iostream>

namespace engine_sim {

namespace beast = boost::beast;
namespace http = beast::http;
using asio::awaitable;
using asio::redirect_error;
using asio::use_awaitable;
using Body = http::vector_body<std::uint8_t>;

struct Server::State {
    State(asio::io_context& io, Engine& engine) : io(io), engine(engine), acceptor(io) {}
    asio::io_context& io;
    Engine& engine;
    tcp::acceptor acceptor;
};

namespace {

// The returned names match the KIND spellings of --fault and become the outcome recorded in the
// log.
const char* fault_name(Fault fault) {
    switch (fault) {
    case Fault::html:
        return "html";
    case Fault::empty:
        return "empty";
    case Fault::server_error:
        return "500";
    case Fault::hang:
        return "hang";
    case Fault::refuse:
        return "refuse";
    case Fault::no_token:
        return "no-token";
    }
    return "?";
}

// The answer a fault gives in place of the operation's own, for the faults that answer at all.
Reply faulted_reply(Fault fault) {
    // The default branch covers hang, refuse and no_token, which serve never passes here: refuse
    // closes earlier, hang holds the socket and no_token goes to the Engine.
    switch (fault) {
    case Fault::html:
        return {
            200, "text/html; charset=utf-8",
            "<!DOCTYPE html><html><body><h1>Welcome</h1><script>alert(1)</script></body></html>"};
    case Fault::empty:
        return {200, "application/json", ""};
    case Fault::server_error:
        return {500, "application/json", R"({"error":"internal error"})"};
    default:
        return {500, "application/json", R"({"error":"no answer"})"};
    }
}

// Every answer may be read by a page of any origin: the application's page has its own scheme.
template <class Response> void allow_cross_origin(Response& response, const std::string& origin) {
    // Echoes the request's Origin when present and "*" otherwise; Vary: Origin keeps caches from
    // reusing an answer across origins.
    response.set(http::field::access_control_allow_origin,
                 origin.empty() ? std::string("*") : origin);
    response.set(http::field::vary, "Origin");
}

awaitable<void> write_reply(tcp::socket& socket, const Reply& reply, unsigned version,
                            bool keep_alive, const std::string& origin, beast::error_code& ec) {
    // The status number is cast straight into http::status, so whatever value the reply carries
    // goes on the wire.
    http::response<http::string_body> response{static_cast<http::status>(reply.status), version};
    response.set(http::field::server, "engine-sim");
    response.set(http::field::content_type, reply.content_type);
    response.set(http::field::cache_control, "no-store");
    allow_cross_origin(response, origin);
    response.body() = reply.body;
    response.keep_alive(keep_alive);
    // prepare_payload sets Content-Length from the body, which keep-alive needs so the peer knows
    // where the answer ends.
    response.prepare_payload();
    co_await http::async_write(socket, response, redirect_error(use_awaitable, ec));
}

awaitable<void> write_preflight(tcp::socket& socket, const http::request<Body>& request,
                                const std::string& origin, beast::error_code& ec) {
    http::response<http::empty_body> response{http::status::no_content, request.version()};
    response.set(http::field::server, "engine-sim");
    allow_cross_origin(response, origin);
    response.set(http::field::access_control_allow_methods, "GET, POST, PUT, OPTIONS");
    // Allows whatever headers the browser asks to send; when it names none, Authorization and
    // Content-Type are allowed.
    auto asked = request[http::field::access_control_request_headers];
    response.set(http::field::access_control_allow_headers,
                 asked.empty() ? std::string("Authorization, Content-Type") : std::string(asked));
    // The browser may reuse this preflight answer for 600 seconds before asking again.
    response.set(http::field::access_control_max_age, "600");
    response.keep_alive(request.keep_alive());
    response.prepare_payload();
    co_await http::async_write(socket, response, redirect_error(use_awaitable, ec));
}

// Reads the rest of a body, at most `rate` bytes per second when a rate is set.
awaitable<void> read_body(tcp::socket& socket, beast::flat_buffer& buffer,
                          http::request_parser<Body>& parser, std::size_t rate,
                          beast::error_code& ec) {
    // Without a rate the whole body is read in one go.
    if (rate == 0) {
        co_await http::async_read(socket, buffer, parser, redirect_error(use_awaitable, ec));
        co_return;
    }
    asio::steady_timer pause(socket.get_executor());
    while (!parser.is_done()) {
        auto n = co_await http::async_read_some(socket, buffer, parser,
                                                redirect_error(use_awaitable, ec));
        if (ec) co_return;
        // The pause is proportional to the bytes just read: at rate 1000 a read of 500 bytes waits
        // 500000 µs, half a second, so the average stays near the rate.
        pause.expires_after(std::chrono::microseconds(n * 1'000'000 / rate));
        co_await pause.async_wait(redirect_error(use_awaitable, ec));
        if (ec) co_return;
    }
}

// Keeps the connection open without answering until the peer gives up.
awaitable<void> hold(tcp::socket& socket) {
    // Reads and discards whatever arrives until a read fails, which happens when the peer closes;
    // nothing is ever written.
    std::array<char, 512> sink{};
    beast::error_code ec;
    while (!ec)
        co_await socket.async_read_some(asio::buffer(sink), redirect_error(use_awaitable, ec));
}

awaitable<void> serve(std::shared_ptr<Server::State> state, tcp::socket socket) {
    Engine& engine = state->engine;
    beast::flat_buffer buffer;
    beast::error_code ec;
    for (;;) {
        // A fresh parser for each request, while the buffer is kept across requests because it may
        // already hold bytes of the next one.
        http::request_parser<http::empty_body> head;
        // The header parser already refuses a Content-Length above its limit (1 MB by default).
        head.body_limit(engine.options().max_upload);
        co_await http::async_read_header(socket, buffer, head, redirect_error(use_awaitable, ec));
        if (ec) co_return;
        const auto& header = head.get();
        const std::string method(header.method_string());
        const std::string path(header.target());
        const std::string origin(header[http::field::origin]);
        // /sim/log requests are left out of the record so that reading the log does not add to it.
        const bool quiet = path == "/sim/log";

        auto operation = Engine::operation_of(method, path);
        // A path the engine does not serve has no operation and so never faults.
        auto fault = operation ? engine.fault(*operation) : std::nullopt;
        // refuse acts before any body is read; returning destroys the socket, which closes the
        // connection without an answer.
        if (fault == Fault::refuse) {
            engine.record(method, path, "refuse");
            co_return; // the socket closes with the coroutine
        }

        // Moving the header parser into a body parser continues the same message without parsing
        // the header again; the body limit must be set again on the new parser.
        http::request_parser<Body> parser(std::move(head));
        parser.body_limit(engine.options().max_upload);
        // Only uploads are throttled; every other body is read at full speed.
        const auto rate = operation == Operation::upload ? engine.options().read_rate : 0;
        co_await read_body(socket, buffer, parser, rate, ec);
        // A body over the limit gets a 413 with keep-alive off and the connection ends, since the
        // rest of the body was never read.
        if (ec == http::error::body_limit) {
            engine.record(method, path, "413");
            co_await write_reply(socket, {413, "application/json", R"({"error":"too large"})"},
                                 header.version(), false, origin, ec);
            co_return;
        }
        if (ec) co_return;
        auto request = parser.release();

        // OPTIONS is answered as a preflight before any fault is acted out, so a fault never
        // blocks the preflight.
        if (method == "OPTIONS") {
            engine.record(method, path, "204");
            co_await write_preflight(socket, request, origin, ec);
        } else if (fault && *fault != Fault::no_token) {
            engine.record(method, path, fault_name(*fault));
            if (*fault == Fault::hang) {
                co_await hold(socket);
                co_return;
            }
            co_await write_reply(socket, faulted_reply(*fault), request.version(),
                                 request.keep_alive(), origin, ec);
        } else {
            // The body span views the request's own vector, so it is valid only while request
            // lives, which covers the answer call.
            Call call{method, path, std::string(request[http::field::authorization]),
                      request.body()};
            auto reply = engine.answer(call);
            if (!quiet) engine.record(method, path, std::to_string(reply.status));
            co_await write_reply(socket, reply, request.version(), request.keep_alive(), origin,
                                 ec);
        }
        // The connection serves another request only after a successful write on a keep-alive
        // request.
        if (ec || !request.keep_alive()) co_return;
    }
}

awaitable<void> accept_loop(std::shared_ptr<Server::State> state) {
    for (;;) {
        beast::error_code ec;
        auto socket = co_await state->acceptor.async_accept(redirect_error(use_awaitable, ec));
        // operation_aborted comes from closing the acceptor and ends the loop; any other accept
        // error skips that connection and keeps listening.
        if (ec == asio::error::operation_aborted) co_return;
        if (ec) continue;
        // Each connection runs detached and holds its own copy of the shared State, so the Engine
        // reference and io_context stay reachable until the last connection ends.
        asio::co_spawn(state->io, serve(state, std::move(socket)), asio::detached);
    }
}

} // namespace

Server::Server(asio::io_context& io, Engine& engine)
    : state_(std::make_shared<State>(io, engine)) {}

Server::~Server() {
    beast::error_code ignored;
    // The error-code overload is used so that a failing close cannot throw from the destructor;
    // closing aborts the pending accept.
    state_->acceptor.close(ignored);
}

std::optional<std::string> Server::start() {
    beast::error_code ec;
    // make_address takes only a numeric IP address and does not resolve host names.
    auto address = asio::ip::make_address(state_->engine.options().address, ec);
    if (ec) return "invalid address " + state_->engine.options().address;
    tcp::endpoint endpoint(address, state_->engine.options().port);
    auto& acceptor = state_->acceptor;
    if (acceptor.open(endpoint.protocol(), ec); ec) return "cannot open socket: " + ec.message();
    // reuse_address lets a restart bind a port still held by recently closed connections; failing
    // to set it is ignored.
    acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (acceptor.bind(endpoint, ec); ec)
        return "cannot listen on " + endpoint.address().to_string() + ":" +
               std::to_string(endpoint.port()) + ": " + ec.message();
    if (acceptor.listen(asio::socket_base::max_listen_connections, ec); ec)
        return "cannot listen: " + ec.message();
    // The accept loop only runs once io.run() is called.
    asio::co_spawn(state_->io, accept_loop(state_), asio::detached);
    return std::nullopt;
}

tcp::endpoint Server::endpoint() const {
    beast::error_code ec;
    // On error local_endpoint returns a default-constructed endpoint instead of throwing.
    return state_->acceptor.local_endpoint(ec);
}

} // namespace engine_sim
