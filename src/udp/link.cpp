#include "udp/link.hpp"

#include "udp/payload.hpp"

#include "common/report.hpp"

#include <boost/asio/ip/address_v4.hpp>
#include <boost/asio/redirect_error.hpp>

#include <sys/socket.h>

#include <charconv>
#include <cstdio>
#include <mutex>

namespace vantor::udp {

namespace {

using asio::ip::udp;
using boost::system::error_code;

constexpr std::size_t max_datagram = 65535;
// Room for a burst of several thousand datagrams while the page is busy.
constexpr int receive_buffer_bytes = 8 * 1024 * 1024;

const char* const not_bound = "UDP socket not bound";
const char* const send_failed = "Error sending udp data";

// Asks for a large receive buffer; as root the system's cap can be lifted as well.
void enlarge_receive_buffer(udp::socket& socket) {
    error_code ec;
    socket.set_option(asio::socket_base::receive_buffer_size(receive_buffer_bytes), ec);
    asio::socket_base::receive_buffer_size granted;
    socket.get_option(granted, ec);
    if (!ec && granted.value() < receive_buffer_bytes) {
        int wanted = receive_buffer_bytes;
        ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVBUFFORCE, &wanted, sizeof wanted);
    }
}

void emit_datagram(EventSink& events, const udp::endpoint& sender, const std::uint8_t* bytes,
                   std::size_t n) {
    // A failed emission loses this datagram only.
    try {
        events.emit("udp", make_payload(sender, {bytes, n}));
    } catch (...) {
        fail("udp datagram from " + sender.address().to_string() + " not delivered",
             std::current_exception());
    }
}

asio::awaitable<void> receive_loop(std::shared_ptr<udp::socket> socket,
                                   std::shared_ptr<EventSink> events) {
    std::vector<std::uint8_t> buffer(max_datagram);
    udp::endpoint sender;
    for (;;) {
        error_code ec;
        std::size_t n = co_await socket->async_receive_from(
            asio::buffer(buffer), sender, asio::redirect_error(asio::use_awaitable, ec));
        if (!socket->is_open()) co_return;
        // Errors such as a port-unreachable notice for an earlier send are not about this
        // socket's health: keep receiving.
        if (ec) continue;
        emit_datagram(*events, sender, buffer.data(), n);
        // Take whatever queued up meanwhile without a round trip through the reactor; the
        // socket is non-blocking, so this ends with would_block.
        for (;;) {
            n = socket->receive_from(asio::buffer(buffer), sender, 0, ec);
            if (ec) break;
            emit_datagram(*events, sender, buffer.data(), n);
        }
    }
}

asio::awaitable<void> set_up(std::shared_ptr<detail::SocketCell> cell,
                             std::shared_ptr<EventSink> events, std::uint16_t port) {
    auto executor = co_await asio::this_coro::executor;
    auto socket = std::make_shared<udp::socket>(executor);
    error_code ec;
    // "0.0.0.0:0" unless the settings fix the port (for a site's firewall rule).
    udp::endpoint bind_address(asio::ip::address_v4::any(), port);
    socket->open(bind_address.protocol(), ec);
    if (!ec) socket->bind(bind_address, ec);
    if (ec) {
        fail("error binding udp socket", ec);
        co_return;
    }
    udp::endpoint local = socket->local_endpoint(ec);
    if (ec) fail("error reading the udp socket's address", ec);
    error_code ignored;
    socket->set_option(asio::socket_base::broadcast(true), ignored);
    enlarge_receive_buffer(*socket);
    // Set before the socket is shared: sends from command tasks and the receive loop then never
    // change the socket's mode flags concurrently.
    socket->non_blocking(true, ignored);
    if (!ec) print_line(stdout, "udp socket bound to port " + std::to_string(local.port()));
    {
        std::lock_guard lock(cell->mutex);
        cell->socket = socket;
    }
    asio::co_spawn(executor, receive_loop(std::move(socket), std::move(events)),
                   ReportFailure("udp receive loop"));
}

// "host:port" to an IPv4 endpoint; a host name goes through name resolution.
asio::awaitable<std::optional<udp::endpoint>> resolve(const udp::socket::executor_type& executor,
                                                      const std::string& addr) {
    auto colon = addr.rfind(':');
    if (colon == std::string::npos || colon == 0) co_return std::nullopt;
    std::string host = addr.substr(0, colon);
    std::string_view port_text(addr.data() + colon + 1, addr.size() - colon - 1);
    unsigned port = 0;
    auto [end, err] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
    if (port_text.empty() || err != std::errc() || end != port_text.data() + port_text.size() ||
        port > 65535)
        co_return std::nullopt;

    error_code ec;
    auto numeric = asio::ip::make_address_v4(host, ec);
    if (!ec) co_return udp::endpoint(numeric, static_cast<std::uint16_t>(port));

    // The socket speaks IPv4 only, so only IPv4 answers can be used.
    udp::resolver resolver(executor);
    auto results = co_await resolver.async_resolve(udp::v4(), host, std::string(port_text),
                                                   asio::redirect_error(asio::use_awaitable, ec));
    if (ec || results.empty()) co_return std::nullopt;
    co_return results.begin()->endpoint();
}

} // namespace

Link::Link(InterfaceSource interfaces) : interfaces_(std::move(interfaces)) {}

void Link::init(asio::io_context& io, std::shared_ptr<EventSink> events, std::uint16_t port) {
    {
        std::lock_guard lock(cell_->mutex);
        if (cell_->started) return;
        cell_->started = true;
    }
    asio::co_spawn(io, set_up(cell_, std::move(events), port), ReportFailure("udp socket set-up"));
}

std::shared_ptr<udp::socket> Link::socket() const {
    std::lock_guard lock(cell_->mutex);
    return cell_->socket.lock();
}

std::optional<udp::endpoint> Link::local_endpoint() const {
    auto socket = this->socket();
    if (!socket) return std::nullopt;
    error_code ec;
    auto local = socket->local_endpoint(ec);
    if (ec) return std::nullopt;
    return local;
}

asio::awaitable<Result<Unit>> Link::send_udp(std::string addr, Bytes data) {
    auto socket = this->socket();
    if (!socket) co_return Error{not_bound};
    auto target = co_await resolve(socket->get_executor(), addr);
    if (!target) co_return Error{send_failed};
    error_code ec;
    std::size_t sent = co_await socket->async_send_to(
        asio::buffer(data), *target, asio::redirect_error(asio::use_awaitable, ec));
    if (ec || sent != data.size()) co_return Error{send_failed};
    co_return nullptr;
}

asio::awaitable<Result<Unit>> Link::broadcast_udp(Bytes data) {
    auto socket = this->socket();
    if (!socket) co_return Error{not_bound};
    auto interfaces = interfaces_();
    if (!interfaces) {
        // Nothing could be sent: say so rather than answer as if the broadcast went out.
        print_line(stderr, interfaces.error());
        co_return Error{"Error listing network interfaces"};
    }
    for (const auto& target : broadcast_targets(interfaces.value())) {
        print_line(stdout, broadcast_line(target, data));
        error_code ec;
        co_await socket->async_send_to(asio::buffer(data), target,
                                       asio::redirect_error(asio::use_awaitable, ec));
        // The other networks still get theirs; this one is named.
        if (ec) fail("udp broadcast to " + target.address().to_string(), ec);
    }
    co_return nullptr;
}

Link& process_link() {
    static Link link;
    return link;
}

Result<nlohmann::json> get_udp_info() {
    auto local = process_link().local_endpoint();
    if (!local) return Error{not_bound};
    return nlohmann::json{{"port", local->port()}};
}

} // namespace vantor::udp
