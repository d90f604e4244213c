// settings.json in the application's configuration directory: the host's own settings (the
// project pass phrase, the ports of the device link and the file server). The page never reads it.
#pragma once

#include "common/result.hpp"

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantor::settings {

inline constexpr std::string_view settings_file = "settings.json";

// The settings object of `config_dir`/settings.json; nothing when there is no directory or no
// file. A file that exists but cannot be read, or is not a JSON object, is an error naming it.
Result<std::optional<nlohmann::json>>
read_settings(const std::optional<std::filesystem::path>& config_dir);

// The ports the host binds; 0 lets the system choose (as without a setting).
struct Ports {
    std::uint16_t udp = 0;  // member "udpReplyPort": where the devices' replies arrive
    std::uint16_t http = 0; // member "fileServerPort": where locators fetch firmware
};

// The port members of the settings, and the problems found; a member that is not a whole number
// from 0 to 65535, or an unusable file, leaves that port to the system and says why.
struct PortSettings {
    Ports ports;
    std::vector<std::string> problems;
};
PortSettings read_port_settings(const std::optional<std::filesystem::path>& config_dir);

} // namespace vantor::settings
