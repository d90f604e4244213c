// The host's single UDP endpoint towards the devices: binds one IPv4 socket on an
// operating-system-chosen port (or the one the settings fix), turns every datagram that arrives
// into the event "udp", and sends datagrams for the page (`send_udp`, `broadcast_udp`). It moves
// bytes only.
#pragma once

#include "common/event_sink.hpp"
#include "common/result.hpp"
#include "common/runtime.hpp"
#include "net/interfaces.hpp"

#include <boost/asio/ip/udp.hpp>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vantor::udp {

using Bytes = std::vector<std::uint8_t>;
using InterfaceSource = std::function<Result<std::vector<net::Ipv4Interface>>()>;

namespace detail {
// `SOCKET`: set once by the set-up task. The receive loop owns the socket, so that it is closed
// with the io_context that serves it; the cell only observes it.
struct SocketCell {
    std::mutex mutex;
    bool started = false;
    std::weak_ptr<asio::ip::udp::socket> socket;
};
} // namespace detail

class Link {
  public:
    explicit Link(InterfaceSource interfaces = net::ipv4_interfaces);
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // Starts the set-up as a task on `io` and returns at once. Only the first call binds, on
    // `port` (0: the system chooses); the receive loop then runs on `io` until `io` is stopped.
    void init(asio::io_context& io, std::shared_ptr<EventSink> events, std::uint16_t port = 0);

    // One datagram to `addr` ("host:port"). Errors: "UDP socket not bound",
    // "Error sending udp data".
    asio::awaitable<Result<Unit>> send_udp(std::string addr, Bytes data);

    // One datagram to the directed broadcast address of every local IPv4 network, port 8880.
    // Error: "UDP socket not bound".
    asio::awaitable<Result<Unit>> broadcast_udp(Bytes data);

    // The socket's local address once bound.
    std::optional<asio::ip::udp::endpoint> local_endpoint() const;

  private:
    std::shared_ptr<asio::ip::udp::socket> socket() const;

    InterfaceSource interfaces_;
    std::shared_ptr<detail::SocketCell> cell_ = std::make_shared<detail::SocketCell>();
};

// The process's link, which the set-up hook starts and the commands use.
Link& process_link();

inline void init(asio::io_context& io, std::shared_ptr<EventSink> events, std::uint16_t port = 0) {
    process_link().init(io, std::move(events), port);
}

// {"port"} of the process's link once bound. Error: "UDP socket not bound".
Result<nlohmann::json> get_udp_info();
inline asio::awaitable<Result<Unit>> send_udp(std::string addr, Bytes data) {
    return process_link().send_udp(std::move(addr), std::move(data));
}
inline asio::awaitable<Result<Unit>> broadcast_udp(Bytes data) {
    return process_link().broadcast_udp(std::move(data));
}

} // namespace vantor::udp
