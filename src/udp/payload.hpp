// Pure pieces of the UDP link: the "udp" event body, broadcast targets and the broadcast line.
#pragma once

#include "net/interfaces.hpp"

#include <boost/asio/ip/udp.hpp>

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <vector>

namespace vantor::udp {

// Devices listen for discovery and scan commands on this port.
inline constexpr std::uint16_t broadcast_port = 8880;

// The "udp" event body {"addr": "a.b.c.d:port", "data": [bytes...]}, members in that order.
nlohmann::json make_payload(const boost::asio::ip::udp::endpoint& sender,
                            std::span<const std::uint8_t> bytes);

// One target per interface, in list order: its directed broadcast address, port 8880.
std::vector<boost::asio::ip::udp::endpoint>
broadcast_targets(const std::vector<net::Ipv4Interface>& interfaces);

// "sending {n} bytes to {a.b.c.d:8880} - [b0, b1, ...]"
std::string broadcast_line(const boost::asio::ip::udp::endpoint& target,
                           std::span<const std::uint8_t> bytes);

// "a.b.c.d:port"
std::string endpoint_text(const boost::asio::ip::udp::endpoint& endpoint);

} // namespace vantor::udp
