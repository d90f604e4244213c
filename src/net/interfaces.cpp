/*
 * Walks the list that getifaddrs returns, keeping each entry whose address is IPv4, converting
 * that address to host order and turning its netmask into a prefix length. The list is freed by
 * the unique_ptr on every return. Mask and broadcast arithmetic goes through asio's network_v4.
 */
#include "net/interfaces.hpp"

#include <boost/asio/ip/network_v4.hpp>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>

namespace vantor::net {

namespace {

struct IfaddrsDeleter {
    void operator()(ifaddrs* list) const { freeifaddrs(list); }
};

// Leading one bits of a netmask; a mask with holes counts only its leading run.
unsigned prefix_of(const sockaddr* netmask) {
    if (netmask == nullptr || netmask->sa_family != AF_INET) return 0;
    std::uint32_t mask = ntohl(reinterpret_cast<const sockaddr_in*>(netmask)->sin_addr.s_addr);
    return static_cast<unsigned>(std::countl_one(mask));
}

// `prefix` is at most 32 (network_v4 refuses more).
boost::asio::ip::network_v4 network_of(std::uint32_t address, unsigned prefix) {
    return boost::asio::ip::make_network_v4(boost::asio::ip::address_v4(address),
                                            static_cast<unsigned short>(prefix));
}

} // namespace

Result<std::vector<Ipv4Interface>> ipv4_interfaces() {
    ifaddrs* raw = nullptr;
    if (getifaddrs(&raw) != 0)
        return Error{std::string("cannot list the network interfaces: ") + std::strerror(errno)};
    std::unique_ptr<ifaddrs, IfaddrsDeleter> list(raw);

    std::vector<Ipv4Interface> out;
    for (const ifaddrs* entry = list.get(); entry != nullptr; entry = entry->ifa_next) {
        // Entries without an address or with a non-IPv4 one are skipped; an interface with two
        // IPv4 addresses appears twice.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
        const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        out.push_back({ntohl(in->sin_addr.s_addr), prefix_of(entry->ifa_netmask)});
    }
    return out;
}

std::uint32_t directed_broadcast(const Ipv4Interface& interface) {
    // A /32 has no host bits, so the address is its own broadcast; this check also keeps prefixes
    // above 32 away from network_v4.
    if (interface.prefix >= 32) return interface.address;
    return network_of(interface.address, interface.prefix).broadcast().to_uint();
}

std::uint32_t subnet_mask(unsigned prefix) {
    if (prefix > 32) return 0;
    return network_of(0, prefix).netmask().to_uint();
}

std::string dotted(std::uint32_t address) {
    return boost::asio::ip::address_v4(address).to_string();
}

} // namespace vantor::net
