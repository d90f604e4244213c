/*
 * Tests the UDP helpers that turn a received datagram into JSON, choose broadcast endpoints and
 * format a send log line. make_payload builds an object whose dump puts "addr" as address:port
 * before "data", a JSON array of byte numbers. broadcast_targets maps interfaces, in list order,
 * to one endpoint each on port 8880. broadcast_line names the byte count, the endpoint and the
 * bytes.
 */
#include "udp/payload.hpp"

#include <gtest/gtest.h>

namespace vantor::udp {
namespace {

using boost::asio::ip::make_address_v4;
using boost::asio::ip::udp;

TEST(Payload, IsAddrThenDataAsByteValues) {
    std::vector<std::uint8_t> bytes{0, 65, 255};
    auto payload = make_payload(udp::endpoint(make_address_v4("192.168.1.37"), 8880), bytes);
    EXPECT_EQ(payload.dump(), R"({"addr":"192.168.1.37:8880","data":[0,65,255]})");
}

TEST(Payload, OfAnEmptyDatagramHasAnEmptyArray) {
    auto payload = make_payload(udp::endpoint(make_address_v4("10.0.0.1"), 1), {});
    EXPECT_EQ(payload.dump(), R"({"addr":"10.0.0.1:1","data":[]})");
}

TEST(Payload, HoldsEveryByteOfTheLargestDatagram) {
    std::vector<std::uint8_t> bytes(65535);
    // The cast wraps i * 7 modulo 256, so i = 37 gives 259, stored as 3; since 7 and 256 share no
    // factor, every byte value appears and any reordering shows up.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    auto payload = make_payload(udp::endpoint(make_address_v4("10.0.0.1"), 1), bytes);
    ASSERT_EQ(payload["data"].size(), 65535u);
    EXPECT_EQ(payload["data"].get<std::vector<std::uint8_t>>(), bytes);
}

TEST(BroadcastTargets, OnePerInterfaceInListOrderOnPort8880) {
    // Each target sets the host bits beyond the prefix length: a prefix of 32 keeps the
    // interface's own address, and a prefix of 0 gives 255.255.255.255.
    std::vector<net::Ipv4Interface> interfaces{
        {0x7F000001, 8}, {0xC0A80A07, 24}, {0x0A000507, 16}, {0xC0A80117, 32}, {0xAC100001, 0}};
    std::vector<std::string> texts;
    for (const auto& target : broadcast_targets(interfaces)) texts.push_back(endpoint_text(target));
    EXPECT_EQ(texts, (std::vector<std::string>{"127.255.255.255:8880", "192.168.10.255:8880",
                                               "10.0.255.255:8880", "192.168.1.23:8880",
                                               "255.255.255.255:8880"}));
    // No interfaces means no targets at all.
    EXPECT_TRUE(broadcast_targets({}).empty());
}

TEST(BroadcastLine, NamesCountTargetAndBytes) {
    udp::endpoint target(make_address_v4("192.168.10.255"), 8880);
    std::vector<std::uint8_t> at{65, 84, 43};
    EXPECT_EQ(broadcast_line(target, at), "sending 3 bytes to 192.168.10.255:8880 - [65, 84, 43]");
    EXPECT_EQ(broadcast_line(target, {}), "sending 0 bytes to 192.168.10.255:8880 - []");
}

} // namespace
} // namespace vantor::udp
