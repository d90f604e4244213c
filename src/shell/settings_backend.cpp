/*
 * Chooses the GSettings backend before GTK starts. The decision is a pure function of an
 * environment lookup and a socket test, both passed in, and the wrapper applies it using the real
 * environment and stat().
 */
#include "shell/settings_backend.hpp"

#include <cstdlib>
#include <sys/stat.h>

namespace vantor::shell {

std::optional<std::string>
settings_backend_override(const std::function<std::optional<std::string>(const char*)>& env,
                          const std::function<bool(const std::string&)>& is_socket) {
    auto set = [&env](const char* name) {
        auto value = env(name);
        return value && !value->empty();
    };
    // A variable that is set but empty counts as unset, so only a non-empty value keeps the
    // default backend.
    if (set("GSETTINGS_BACKEND") || set("DBUS_SESSION_BUS_ADDRESS")) return std::nullopt;
    if (auto runtime = env("XDG_RUNTIME_DIR");
        runtime && !runtime->empty() && is_socket(*runtime + "/bus"))
        return std::nullopt;
    return "memory";
}

void choose_settings_backend() {
    auto env = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (!value) return std::nullopt;
        return std::string(value);
    };
    auto is_socket = [](const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
    };
    // An overwrite flag of 0 leaves any existing GSETTINGS_BACKEND untouched.
    if (auto backend = settings_backend_override(env, is_socket))
        ::setenv("GSETTINGS_BACKEND", backend->c_str(), 0);
}

} // namespace vantor::shell
