// Flood mode: numbered datagrams at a steady rate, for measuring how many reach the page and in
// what order. Each datagram starts with "FLOD" and its 64-bit sequence number (big-endian).
#pragma once

#include "options.hpp"

namespace devsim {

// Sends the flood described by `options`; answers the process exit code.
int run_flood(const Options& options);

} // namespace devsim
