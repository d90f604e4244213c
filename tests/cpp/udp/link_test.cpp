// The UDP link over real sockets. The program runs in a network namespace with only loopback up.
#include "udp/link.hpp"

#include "await.hpp"
#include "recording_sink.hpp"

#include <boost/asio/ip/address_v4.hpp>

#include <gtest/gtest.h>

namespace vantor::udp {
namespace {

using asio::ip::make_address_v4;
using asio::ip::udp;
using testing::await;
using testing::eventually;
using testing::RecordingSink;

// A plain socket standing in for a device.
struct Peer {
    asio::io_context io;
    udp::socket socket{io};

    // Port 0 asks the system for a free port. reuse_address is set before bind so the fixed-port
    // listeners on 8880 can bind.
    explicit Peer(const char* address = "127.0.0.1", std::uint16_t port = 0) {
        socket.open(udp::v4());
        socket.set_option(asio::socket_base::reuse_address(true));
        socket.bind(udp::endpoint(make_address_v4(address), port));
    }
    std::uint16_t port() const { return socket.local_endpoint().port(); }
    std::string addr() const { return "127.0.0.1:" + std::to_string(port()); }

    // The next datagram, or nothing within a second.
    std::optional<std::pair<Bytes, udp::endpoint>> receive() {
        Bytes buffer(65536);
        udp::endpoint from;
        std::optional<std::pair<Bytes, udp::endpoint>> out;
        socket.async_receive_from(
            asio::buffer(buffer), from, [&](boost::system::error_code ec, std::size_t n) {
                if (!ec) out.emplace(Bytes(buffer.begin(), buffer.begin() + n), from);
            });
        io.restart();
        io.run_for(std::chrono::seconds(1));
        socket.cancel();
        io.restart();
        io.run();
        return out;
    }
};

class BoundLink : public ::testing::Test {
  protected:
    // Binding happens asynchronously, so SetUp waits until local_endpoint has a value and keeps
    // the stdout printed meanwhile for PrintsItsPortOnce.
    void SetUp() override {
        ::testing::internal::CaptureStdout();
        link.init(runtime.services(), sink);
        ASSERT_TRUE(eventually([&] { return link.local_endpoint().has_value(); }));
        bound_output = ::testing::internal::GetCapturedStdout();
    }

    Result<Unit> run(asio::awaitable<Result<Unit>> command) {
        return await(runtime.commands(), std::move(command));
    }

    std::uint16_t link_port() const { return link.local_endpoint()->port(); }

    Runtime runtime;
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    std::vector<net::Ipv4Interface> interfaces{{0x7F000001, 8}};
    Link link{[this]() -> Result<std::vector<net::Ipv4Interface>> { return interfaces; }};
    std::string bound_output;
};

// The link is never initialised, so both commands fail with the same message.
TEST(UnboundLink, RefusesBothCommands) {
    Runtime runtime;
    Link link;
    auto sent = await(runtime.commands(), link.send_udp("127.0.0.1:9", {1}));
    ASSERT_FALSE(sent);
    EXPECT_EQ(sent.error(), "UDP socket not bound");
    auto broadcast = await(runtime.commands(), link.broadcast_udp({1}));
    ASSERT_FALSE(broadcast);
    EXPECT_EQ(broadcast.error(), "UDP socket not bound");
}

TEST_F(BoundLink, PrintsItsPortOnce) {
    EXPECT_EQ(bound_output, "udp socket bound to port " + std::to_string(link_port()) + "\n");
    // A second init neither binds again nor replaces the socket.
    auto port = link_port();
    link.init(runtime.services(), sink);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(link_port(), port);
}

TEST_F(BoundLink, EmitsOneEventPerDatagramWithSenderAndBytes) {
    Peer device;
    udp::endpoint to(make_address_v4("127.0.0.1"), link_port());
    // The largest payload an IPv4 datagram can carry.
    Bytes largest(65507);
    for (std::size_t i = 0; i < largest.size(); ++i) largest[i] = static_cast<std::uint8_t>(i);
    std::vector<Bytes> sent{{}, {43, 79, 75}, largest};
    for (const auto& bytes : sent) device.socket.send_to(asio::buffer(bytes), to);

    ASSERT_TRUE(sink->wait_for(3));
    auto events = sink->events();
    ASSERT_EQ(events.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(events[i].name, "udp");
        EXPECT_EQ(events[i].payload["addr"], device.addr());
        EXPECT_EQ(events[i].payload["data"].get<Bytes>(), sent[i]) << "datagram " << i;
    }
    // Even the empty datagram arrives as a JSON array rather than null.
    EXPECT_TRUE(events[0].payload["data"].is_array());
}

TEST_F(BoundLink, KeepsArrivalOrderThroughABurst) {
    Peer device;
    udp::endpoint to(make_address_v4("127.0.0.1"), link_port());
    constexpr std::uint32_t count = 5000;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Each datagram carries its index big-endian; for example i = 258 is sent as 0, 0, 1, 2
        // and reassembled below.
        std::uint8_t bytes[4] = {std::uint8_t(i >> 24), std::uint8_t(i >> 16), std::uint8_t(i >> 8),
                                 std::uint8_t(i)};
        device.socket.send_to(asio::buffer(bytes), to);
    }
    ASSERT_TRUE(sink->wait_for(count)) << "received " << sink->events().size();
    auto events = sink->events();
    for (std::uint32_t i = 0; i < count; ++i) {
        auto b = events[i].payload["data"].get<Bytes>();
        ASSERT_EQ(b.size(), 4u);
        ASSERT_EQ(std::uint32_t(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3], i) << "event " << i;
    }
}

TEST_F(BoundLink, SendsOneDatagramAndRepliesComeBackAsEvents) {
    Peer device;
    auto sent = run(link.send_udp(device.addr(), {65, 84, 43}));
    ASSERT_TRUE(sent) << sent.error();
    auto got = device.receive();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->first, (Bytes{65, 84, 43}));
    // The reply's source port equals the bound port, so sending goes through the same socket that
    // receives.
    EXPECT_EQ(got->second.port(), link_port());

    // The device answers to where the datagram came from.
    device.socket.send_to(asio::buffer(std::string("+OK")), got->second);
    ASSERT_TRUE(sink->wait_for(1));
    EXPECT_EQ(sink->events()[0].payload["addr"], device.addr());
}

TEST_F(BoundLink, ResolvesHostNames) {
    Peer device;
    ASSERT_TRUE(run(link.send_udp("localhost:" + std::to_string(device.port()), {7})));
    auto got = device.receive();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->first, Bytes{7});
}

class BadAddress : public BoundLink, public ::testing::WithParamInterface<const char*> {};

TEST_P(BadAddress, FailsWithTheSendError) {
    auto sent = run(link.send_udp(GetParam(), {1, 2, 3}));
    ASSERT_FALSE(sent);
    EXPECT_EQ(sent.error(), "Error sending udp data");
}

// The cases are: no port, an empty port, a port above 65535, trailing characters, no host, an
// unresolvable host, IPv6, and empty text. All must give the same error.
INSTANTIATE_TEST_SUITE_P(Table, BadAddress,
                         ::testing::Values("192.168.1.50", "127.0.0.1:", "127.0.0.1:65536",
                                           "127.0.0.1:80x", ":8880", "no-such-host.invalid:8880",
                                           "[::1]:8880", ""));

TEST_F(BoundLink, TooLargeADatagramFailsWithTheSendError) {
    Peer device;
    // 65535 bytes exceeds the 65507-byte limit above.
    auto sent = run(link.send_udp(device.addr(), Bytes(65535)));
    ASSERT_FALSE(sent);
    EXPECT_EQ(sent.error(), "Error sending udp data");
}

TEST_F(BoundLink, BroadcastsToEachInterfaceAndPrintsEachTarget) {
    Peer listener("0.0.0.0", 8880);
    interfaces = {{0x7F000001, 8}, {0x7F000001, 32}};
    ::testing::internal::CaptureStdout();
    auto result = run(link.broadcast_udp({65, 84, 43}));
    std::string output = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(output, "sending 3 bytes to 127.255.255.255:8880 - [65, 84, 43]\n"
                      "sending 3 bytes to 127.0.0.1:8880 - [65, 84, 43]\n");
    for (int i = 0; i < 2; ++i) {
        auto got = listener.receive();
        ASSERT_TRUE(got) << "datagram " << i;
        EXPECT_EQ(got->first, (Bytes{65, 84, 43}));
        EXPECT_EQ(got->second.port(), link_port());
    }
}

TEST_F(BoundLink, BroadcastGoesOnPastAFailedTarget) {
    Peer listener("0.0.0.0", 8880);
    // The namespace has no route to 198.51.100.1, so the first send fails.
    interfaces = {{0xC6336401, 32}, {0x7F000001, 8}};
    ::testing::internal::CaptureStdout();
    auto result = run(link.broadcast_udp({1}));
    ::testing::internal::GetCapturedStdout();
    // The broadcast still succeeds although its first target failed, and the loopback target's
    // datagram arrives.
    ASSERT_TRUE(result);
    auto got = listener.receive();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->first, Bytes{1});
}

TEST_F(BoundLink, BroadcastWithoutInterfacesSendsNothingAndSucceeds) {
    interfaces.clear();
    ::testing::internal::CaptureStdout();
    // With an empty interface list nothing is printed or sent, and the result is success.
    auto result = run(link.broadcast_udp({1}));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(result);
}

TEST(BroadcastWithoutInterfaceList, FailsInsteadOfClaimingSuccess) {
    Runtime runtime;
    auto sink = std::make_shared<RecordingSink>();
    // The interface lister fails, yet init still binds; only the broadcast reports the listing
    // error.
    Link link([]() -> Result<std::vector<net::Ipv4Interface>> { return Error{"no list"}; });
    link.init(runtime.services(), sink);
    ASSERT_TRUE(eventually([&] { return link.local_endpoint().has_value(); }));
    auto result = await(runtime.commands(), link.broadcast_udp({1}));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Error listing network interfaces");
}

} // namespace
} // namespace vantor::udp
