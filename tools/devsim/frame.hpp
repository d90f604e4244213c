// The binary frame the devices speak: 0x55, 16-bit length (12 + n), kind, 6-byte MAC, command
// code, n payload bytes and an XOR checksum over everything before it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace devsim {

using Bytes = std::vector<std::uint8_t>;
using Mac = std::array<std::uint8_t, 6>;

struct Frame {
    std::uint8_t kind = 0;
    Mac mac{};
    std::uint8_t cmd = 0;
    Bytes data;
};

Bytes encode(const Frame& frame);
// A frame when the bytes are a well-formed one (start byte, length and checksum), else nothing.
std::optional<Frame> decode(std::span<const std::uint8_t> bytes);

// "c8:47:80:00:00:01"
std::string mac_text(const Mac& mac);
// Twelve hex digits, with or without colons.
std::optional<Mac> parse_mac(const std::string& text);

// Frame command codes.
inline constexpr std::uint8_t cmd_beacon_report = 130;
inline constexpr std::uint8_t cmd_set_mac = 131;
inline constexpr std::uint8_t cmd_network = 133;
inline constexpr std::uint8_t cmd_heartbeat = 137;
inline constexpr std::uint8_t cmd_beacon_step = 140;

} // namespace devsim
