// The port settings: each member read when it is a port, every other value (or an unusable file)
// left to the system with the reason.
#include "common/settings.hpp"
#include "support/support.hpp"

#include <gtest/gtest.h>

namespace vantor::settings {
namespace {

struct PortCase {
    std::string name;
    std::optional<std::string> settings; // content of settings.json; nothing: no file
    std::uint16_t udp, http;
    std::size_t problems;
    friend void PrintTo(const PortCase& c, std::ostream* os) { *os << c.name; }
};

class PortSettingsTest : public testing::TestWithParam<PortCase> {};

TEST_P(PortSettingsTest, ReadsPortsAndSaysWhatItLeftToTheSystem) {
    test::TempDir config;
    test::write_settings(config, GetParam().settings);
    auto read = read_port_settings(config.path());
    EXPECT_EQ(read.ports.udp, GetParam().udp);
    EXPECT_EQ(read.ports.http, GetParam().http);
    EXPECT_EQ(read.problems.size(), GetParam().problems);
    for (const auto& problem : read.problems) EXPECT_NE(problem.find("ettings"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PortSettingsTest,
    testing::Values(
        PortCase{"NoFile", std::nullopt, 0, 0, 0},
        PortCase{"OtherMembers", R"({"projectPassphrase":"x"})", 0, 0, 0},
        PortCase{"Both", R"({"udpReplyPort":40001,"fileServerPort":40002})", 40001, 40002, 0},
        PortCase{"ZeroIsTheSystemsChoice", R"({"udpReplyPort":0})", 0, 0, 0},
        PortCase{"TooLarge", R"({"udpReplyPort":65536,"fileServerPort":8080})", 0, 8080, 1},
        PortCase{"NegativeOrText", R"({"udpReplyPort":-1,"fileServerPort":"8080"})", 0, 0, 2},
        PortCase{"Fraction", R"({"fileServerPort":80.5})", 0, 0, 1},
        PortCase{"NotJson", "{udpReplyPort: 1}", 0, 0, 1}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace vantor::settings
