// The devsim program itself, started as a separate process in this test's network namespace.
#include "harness.hpp"

#include "child_process.hpp"

#include <gtest/gtest.h>

#include <set>

namespace vantor::testing {
namespace {

using namespace std::chrono_literals;

// Fifty locators, one broadcast: exactly fifty answers are expected, and they must come from fifty
// distinct addresses.
TEST(DevsimProgram, FiftyLocatorsAnswerOneBroadcastEachFromItsOwnAddress) {
    ChildProcess devsim({DEVSIM_PATH, "--locators", "50"});
    // The broadcast goes out only after the child prints its ready line, so that no locator misses
    // it.
    ASSERT_TRUE(devsim.wait_for_line("ready"));
    Host host;
    ASSERT_TRUE(host.broadcast(bytes_of("AT+BLEDEVICE_INFO=?")));
    ASSERT_TRUE(host.sink->wait_for(50));
    // The pause after fifty arrive lets any extra or repeated answer land, so the size check below
    // can catch more than fifty.
    std::this_thread::sleep_for(200ms);
    auto events = host.sink->events();
    EXPECT_EQ(events.size(), 50u);
    std::set<std::string> addrs;
    for (auto& e : events) {
        EXPECT_EQ(text_of(e).rfind("+OKBLEDEVICE_INFO=", 0), 0u);
        // The set collapses repeats, so a size of fifty means every answer came from an address of
        // its own.
        addrs.insert(e.payload["addr"].get<std::string>());
    }
    EXPECT_EQ(addrs.size(), 50u);
}

TEST(DevsimProgram, FloodsNumberedDatagramsThatArriveInOrder) {
    Host host;
    auto port = host.link.local_endpoint()->port();
    // The flood is aimed at the port the host's link is bound to on loopback.
    ChildProcess devsim({DEVSIM_PATH, "--flood", "127.0.0.1:" + std::to_string(port), "--rate",
                         "5000", "--seconds", "1", "--size", "100"});
    // 5000 datagrams a second for one second at 100 bytes each gives the 5000 events awaited
    // below.
    EXPECT_EQ(devsim.wait(), 0);
    ASSERT_TRUE(host.sink->wait_for(5000, 10s)) << host.sink->events().size();
    auto events = host.sink->events();
    for (std::size_t i = 0; i < events.size(); ++i) {
        auto data = events[i].payload["data"].get<std::vector<std::uint8_t>>();
        ASSERT_EQ(data.size(), 100u);
        ASSERT_EQ(std::string(data.begin(), data.begin() + 4), "FLOD");
        std::uint64_t sequence = 0;
        // Bytes 4 to 11 are read big-endian; for example seven zero bytes then 0x05 give 5. Each
        // sequence must equal its arrival index, so loss or reordering fails.
        for (int b = 4; b < 12; ++b) sequence = sequence << 8 | data[std::size_t(b)];
        ASSERT_EQ(sequence, i);
    }
}

TEST(DevsimProgram, ExplainsItsOptions) {
    ChildProcess help({DEVSIM_PATH, "--help"});
    auto first = help.read_line();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->rfind("devsim - ", 0), 0u);
    EXPECT_EQ(help.wait(), 0);
    ChildProcess wrong({DEVSIM_PATH, "--no-such-option"});
    // An unknown option must end the program with exit code 2, where help ends it with 0.
    EXPECT_EQ(wrong.wait(), 2);
}

} // namespace
} // namespace vantor::testing
