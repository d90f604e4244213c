/*
 * Packs Frame values into the 0x55-framed byte form and back, and converts MACs to and from
 * colon-separated hex text.
 */
#include "frame.hpp"

#include <cstdio>

namespace devsim {

Bytes encode(const Frame& frame) {
    // 11 header bytes plus the checksum byte: a 3-byte payload gives 15 bytes, so bytes 1 and 2
    // are 0x00 and 0x0F.
    Bytes out(12 + frame.data.size());
    out[0] = 0x55;
    out[1] = static_cast<std::uint8_t>(out.size() >> 8);
    out[2] = static_cast<std::uint8_t>(out.size());
    out[3] = frame.kind;
    std::copy(frame.mac.begin(), frame.mac.end(), out.begin() + 4);
    out[10] = frame.cmd;
    std::copy(frame.data.begin(), frame.data.end(), out.begin() + 11);
    std::uint8_t sum = 0;
    // The XOR covers every byte except the last, where the sum is stored.
    for (std::size_t i = 0; i + 1 < out.size(); ++i) sum ^= out[i];
    out.back() = sum;
    return out;
}

std::optional<Frame> decode(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 12 || bytes[0] != 0x55) return std::nullopt;
    // The length field must equal the received size exactly, so truncated or padded datagrams are
    // refused.
    if ((std::size_t(bytes[1]) << 8 | bytes[2]) != bytes.size()) return std::nullopt;
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) sum ^= bytes[i];
    if (sum != bytes.back()) return std::nullopt;
    Frame frame;
    frame.kind = bytes[3];
    std::copy(bytes.begin() + 4, bytes.begin() + 10, frame.mac.begin());
    frame.cmd = bytes[10];
    // A 12-byte frame yields an empty payload.
    frame.data.assign(bytes.begin() + 11, bytes.end() - 1);
    return frame;
}

std::string mac_text(const Mac& mac) {
    // 17 characters plus the terminating null.
    char text[18];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2],
                  mac[3], mac[4], mac[5]);
    return text;
}

std::optional<Mac> parse_mac(const std::string& text) {
    std::string digits;
    // Only colons are dropped, so the dashed form "C8-47-80-00-00-01" keeps 17 characters and is
    // refused.
    for (char c : text)
        if (c != ':') digits += c;
    if (digits.size() != 12) return std::nullopt;
    Mac mac{};
    for (std::size_t i = 0; i < 6; ++i) {
        unsigned value = 0;
        for (std::size_t k = 0; k < 2; ++k) {
            char c = digits[2 * i + k];
            // Upper- and lower-case hex digits are both accepted; 16 marks any other character.
            unsigned v = c >= '0' && c <= '9'   ? unsigned(c - '0')
                         : c >= 'a' && c <= 'f' ? unsigned(c - 'a' + 10)
                         : c >= 'A' && c <= 'F' ? unsigned(c - 'A' + 10)
                                                : 16u;
            if (v > 15) return std::nullopt;
            value = value * 16 + v;
        }
        mac[i] = static_cast<std::uint8_t>(value);
    }
    return mac;
}

} // namespace devsim
