// devsim's command line.
#pragma once

#include "command_line.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace devsim {

using namespace std::chrono_literals;

struct Options {
    int locators = 3;
    int beacons = 0;
    // Where the locators' own sockets are bound: all on `address` with ports the system chooses,
    // or (with `consecutive`) locator i on `address` + i, port `port`.
    std::string address = "127.0.0.1";
    bool consecutive = false;
    std::uint16_t port = 0;
    // The socket that hears broadcasts for every locator; empty for none.
    std::string listen = "0.0.0.0:8880";
    std::vector<std::string> models{"KR140-XL-S", "KR120-S", "KR130-S"};

    // How many locators misbehave, and how. The misbehaving ones are the last in order: silent,
    // then slow, then lossy, then erring, then markup (model and firmware version reported as
    // markup text, to check that the application shows it as text).
    // Then rebooting (restarts part-way through a firmware download, reporting no end), then
    // odd MACs (reported in capitals with dashes).
    int silent = 0, slow = 0, lossy = 0, erring = 0, markup = 0, rebooting = 0, odd_macs = 0,
        erring_beacons = 0;
    std::chrono::milliseconds delay = 600ms;
    double loss = 0.5;

    std::chrono::milliseconds reset_time = 3s;
    std::chrono::milliseconds report_interval = 1s;
    std::chrono::milliseconds scan_time = 15s;
    int hearers = 1;
    std::size_t update_chunk = 4096;
    std::uint32_t seed = 1;
    bool verbose = false;

    // Flood mode: numbered datagrams to `flood` ("a.b.c.d:port", or "sender": the first host
    // heard on the listening socket) at `rate` per second for `seconds`.
    std::optional<std::string> flood;
    int rate = 20000;
    double seconds = 10;
    std::size_t size = 100;
};

std::string usage();

// The options, or the reason the command line is wrong. "--help" gives the text of usage().
using command_line::HelpRequested;
std::variant<Options, HelpRequested, std::string>
parse_options(const std::vector<std::string>& args);

} // namespace devsim
