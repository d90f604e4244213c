/*
 * Checks the IPv4 helpers: directed_broadcast sets every host bit below the prefix, and
 * subnet_mask gives the prefix's high bits. ipv4_interfaces lists addresses with prefixes in
 * system order, and dotted writes an address as four decimals. The listing test adds addresses to
 * lo with the ip command, so it needs a network namespace it may change.
 */
#include "net/interfaces.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vantor::net {
namespace {

struct BroadcastCase {
    const char* name;
    std::uint32_t address;
    unsigned prefix;
    std::uint32_t broadcast;
};

class DirectedBroadcast : public ::testing::TestWithParam<BroadcastCase> {};

// Comparing dotted strings makes failures readable. For lan24, 0xC0A80117 with the low 8 bits set
// gives 0xC0A801FF. Prefixes of 32 or more leave the address as it is, and 0 sets all bits.
TEST_P(DirectedBroadcast, SetsTheHostBits) {
    const auto& c = GetParam();
    EXPECT_EQ(dotted(directed_broadcast({c.address, c.prefix})), dotted(c.broadcast));
}

INSTANTIATE_TEST_SUITE_P(
    Table, DirectedBroadcast,
    ::testing::Values(BroadcastCase{"lan24", 0xC0A80117, 24, 0xC0A801FF}, // 192.168.1.23/24
                      BroadcastCase{"net16", 0x0A000507, 16, 0x0A00FFFF}, // 10.0.5.7/16
                      BroadcastCase{"loopback", 0x7F000001, 8, 0x7FFFFFFF},
                      BroadcastCase{"host32", 0xC0A80117, 32, 0xC0A80117}, // unchanged
                      BroadcastCase{"above32", 0xC0A80117, 40, 0xC0A80117},
                      BroadcastCase{"point31", 0xC6336406, 31, 0xC6336407},
                      BroadcastCase{"all0", 0xC0A80117, 0, 0xFFFFFFFF}),
    [](const auto& info) { return std::string(info.param.name); });

class SubnetMask : public ::testing::TestWithParam<std::pair<unsigned, std::uint32_t>> {};

TEST_P(SubnetMask, HasThePrefixHighBits) {
    // For 24, the top 24 bits give 0xFFFFFF00, which is 4294967040. Both 0 and 33 give 0.
    EXPECT_EQ(subnet_mask(GetParam().first), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Table, SubnetMask,
                         ::testing::Values(std::pair{24u, 4294967040u}, std::pair{32u, 4294967295u},
                                           std::pair{1u, 0x80000000u}, std::pair{0u, 0u},
                                           std::pair{33u, 0u}));

// The test runs in a namespace of its own with only loopback up.
TEST(Ipv4Interfaces, ListsAddressesWithPrefixesInSystemOrder) {
    ASSERT_EQ(std::system("ip addr add 198.51.100.7/24 dev lo && "
                          "ip addr add 198.51.100.130/25 dev lo"),
              0);
    auto list = ipv4_interfaces();
    ASSERT_TRUE(list) << list.error();
    std::vector<Ipv4Interface> expected{{0x7F000001, 8}, {0xC6336407, 24}, {0xC6336482, 25}};
    EXPECT_EQ(list.value(), expected);
}

TEST(Dotted, WritesFourDecimalNumbers) {
    EXPECT_EQ(dotted(0xC0A80117), "192.168.1.23");
    EXPECT_EQ(dotted(0), "0.0.0.0");
    EXPECT_EQ(dotted(0xFFFFFFFF), "255.255.255.255");
}

} // namespace
} // namespace vantor::net
