/*
 * Finds the configuration directory from environment variables, accepting only non-empty absolute
 * values and falling back from the XDG variable to HOME.
 */
#include "common/user_dirs.hpp"

#include <cstdlib>

namespace vantor {

namespace {

std::optional<std::filesystem::path> absolute_from_env(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    std::filesystem::path path(value);
    if (!path.is_absolute()) return std::nullopt;
    return path;
}

} // namespace

std::optional<std::filesystem::path> xdg_base(const char* variable, std::string_view below_home) {
    if (auto base = absolute_from_env(variable)) return base;
    // With XDG_CONFIG_HOME unset and HOME=/home/u, this gives /home/u/.config.
    if (auto home = absolute_from_env("HOME")) return *home / below_home;
    return std::nullopt;
}

std::optional<std::filesystem::path> config_directory() {
    auto base = xdg_base("XDG_CONFIG_HOME", ".config");
    if (!base) return std::nullopt;
    return *base / app_identifier;
}

} // namespace vantor
