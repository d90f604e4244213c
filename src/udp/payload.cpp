/*
 * Builds the JSON body of a received datagram, the list of directed-broadcast endpoints on port
 * 8880 and the log line for a broadcast, as pure functions over addresses and bytes. The event
 * body and the log line both write the address through endpoint_text.
 */
#include "udp/payload.hpp"

namespace vantor::udp {

using boost::asio::ip::address_v4;
using boost::asio::ip::udp;
using nlohmann::json;

std::string endpoint_text(const udp::endpoint& endpoint) {
    return endpoint.address().to_string() + ":" + std::to_string(endpoint.port());
}

json make_payload(const udp::endpoint& sender, std::span<const std::uint8_t> bytes) {
    // Built in place: at tens of thousands of datagrams a second the array's growth would
    // otherwise dominate the cost of an event.
    json data(json::value_t::array);
    // The array is filled through its underlying vector so that it is sized once. Each byte
    // becomes an unsigned JSON number from 0 to 255.
    auto& values = data.get_ref<json::array_t&>();
    values.reserve(bytes.size());
    for (std::uint8_t b : bytes) values.emplace_back(static_cast<std::uint64_t>(b));

    json payload(json::value_t::object);
    auto& members = payload.get_ref<json::object_t&>();
    members.emplace("addr", endpoint_text(sender));
    members.emplace("data", std::move(data));
    return payload;
}

std::vector<udp::endpoint> broadcast_targets(const std::vector<net::Ipv4Interface>& interfaces) {
    std::vector<udp::endpoint> targets;
    targets.reserve(interfaces.size());
    for (const auto& interface : interfaces)
        targets.emplace_back(address_v4(net::directed_broadcast(interface)), broadcast_port);
    return targets;
}

std::string broadcast_line(const udp::endpoint& target, std::span<const std::uint8_t> bytes) {
    std::string line =
        "sending " + std::to_string(bytes.size()) + " bytes to " + endpoint_text(target) + " - [";
    // Each byte adds at most five characters, three digits plus ", ", and the closing ']' adds
    // one. For example, 4 bytes reserve 21 more.
    line.reserve(line.size() + bytes.size() * 5 + 1);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The separator goes before every byte but the first, giving [1, 2]. An empty payload
        // gives [].
        if (i) line += ", ";
        line += std::to_string(bytes[i]);
    }
    line += ']';
    return line;
}

} // namespace vantor::udp
