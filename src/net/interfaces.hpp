// The host's IPv4 interface addresses with their prefix lengths, as the operating system lists
// them, and the address arithmetic that the UDP link and the file server do on them.
#pragma once

#include "common/result.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace vantor::net {

// One IPv4 address of a local interface. `address` is in host order: 192.168.1.23 is 0xC0A80117.
struct Ipv4Interface {
    std::uint32_t address = 0;
    unsigned prefix = 0;

    friend bool operator==(const Ipv4Interface&, const Ipv4Interface&) = default;
};

// Every IPv4 address of every interface, in the order the operating system reports them.
Result<std::vector<Ipv4Interface>> ipv4_interfaces();

// The address with its low (32 - prefix) bits set: the directed broadcast address of its network.
// A prefix of 32 or more leaves the address unchanged.
std::uint32_t directed_broadcast(const Ipv4Interface& interface);

// All ones shifted left by (32 - prefix) for a prefix of 1 to 32; 0 for 0 or above 32.
std::uint32_t subnet_mask(unsigned prefix);

// Dotted decimal text of a host-order address.
std::string dotted(std::uint32_t address);

} // namespace vantor::net
