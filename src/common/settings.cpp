/*
 * Loads settings.json and extracts its two port members; read_port_settings calls read_settings
 * and turns each failure into a problem text, so a bad file or member leaves its port at 0.
 */
#include "common/settings.hpp"

#include "common/file_io.hpp"

#include <cerrno>
#include <sys/stat.h>

namespace vantor::settings {

Result<std::optional<nlohmann::json>>
read_settings(const std::optional<std::filesystem::path>& config_dir) {
    if (!config_dir) return std::optional<nlohmann::json>{};
    const auto path = (*config_dir / settings_file).string();
    struct stat info {};
    // Only a missing file counts as no settings; any other stat failure falls through, so
    // read_whole_file reports it with the system's reason.
    if (::stat(path.c_str(), &info) != 0 && errno == ENOENT) return std::optional<nlohmann::json>{};
    auto bytes = files::read_whole_file(path);
    if (!bytes) return Error{"Settings file " + path + " could not be read: " + bytes.error()};
    const auto& raw = bytes.value();
    // Parsing without exceptions yields a discarded value on bad JSON, which the next line tests.
    auto settings = nlohmann::json::parse(raw.begin(), raw.end(), nullptr, false);
    if (settings.is_discarded()) return Error{"Settings file " + path + " is not valid JSON"};
    if (!settings.is_object()) return Error{"Settings file " + path + " is not a JSON object"};
    return std::optional<nlohmann::json>{std::move(settings)};
}

PortSettings read_port_settings(const std::optional<std::filesystem::path>& config_dir) {
    PortSettings out;
    auto settings = read_settings(config_dir);
    if (!settings) {
        out.problems.push_back(settings.error());
        return out;
    }
    if (!settings.value()) return out;
    const auto& object = *settings.value();
    auto port = [&](std::string_view member, std::uint16_t& into) {
        auto found = object.find(member);
        if (found == object.end()) return;
        // Negative and fractional numbers are not unsigned, so they fail here; 70000 passes the
        // type test but fails the bound.
        if (found->is_number_unsigned() && found->get<std::uint64_t>() <= 65535) {
            into = static_cast<std::uint16_t>(found->get<std::uint64_t>());
            return;
        }
        out.problems.push_back("Settings member " + std::string(member) +
                               " is not a port from 0 to 65535; the system chooses the port");
    };
    port("udpReplyPort", out.ports.udp);
    port("fileServerPort", out.ports.http);
    return out;
}

} // namespace vantor::settings
