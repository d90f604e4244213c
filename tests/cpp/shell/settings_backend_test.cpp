// The settings backend chosen before GTK starts: memory only when no session bus can be reached,
// never over a backend the user chose.
#include "shell/settings_backend.hpp"

#include <gtest/gtest.h>

#include <map>

namespace vantor::shell {
namespace {

// env is all that the lookup sees; expected is the backend forced, with nullopt meaning no
// override.
struct Case {
    const char* what;
    std::map<std::string, std::string> env;
    bool runtime_bus; // a socket at $XDG_RUNTIME_DIR/bus
    std::optional<std::string> expected;
};

// Memory is forced only when there is neither a non-empty DBUS_SESSION_BUS_ADDRESS nor a socket at
// the runtime bus path, and never once GSETTINGS_BACKEND is set.
TEST(SettingsBackend, MemoryOnlyWithoutASessionBus) {
    for (const auto& [what, env, runtime_bus, expected] : std::vector<Case>{
             {"no bus at all", {{"XDG_RUNTIME_DIR", "/run/user/0"}}, false, "memory"},
             {"nothing set", {}, false, "memory"},
             {"a bus address", {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/b"}}, false, std::nullopt},
             {"the runtime bus", {{"XDG_RUNTIME_DIR", "/run/user/0"}}, true, std::nullopt},
             {"an empty address", {{"DBUS_SESSION_BUS_ADDRESS", ""}}, false, "memory"},
             {"a backend chosen", {{"GSETTINGS_BACKEND", "keyfile"}}, false, std::nullopt},
         }) {
        std::string asked;
        // An absent variable gives nullopt, kept distinct from an empty one.
        auto lookup = [&env = env](const char* name) -> std::optional<std::string> {
            auto it = env.find(name);
            if (it == env.end()) return std::nullopt;
            return it->second;
        };
        // The probe records the path it was asked about and reports runtime_bus for it.
        auto socket = [&asked, runtime_bus = runtime_bus](const std::string& path) {
            asked = path;
            return runtime_bus;
        };
        EXPECT_EQ(settings_backend_override(lookup, socket), expected) << what;
        // The probe path is checked only when a runtime directory is set and no address is, since
        // then the socket is the only way to reach a bus.
        if (env.contains("XDG_RUNTIME_DIR") && !env.contains("DBUS_SESSION_BUS_ADDRESS")) {
            EXPECT_EQ(asked, "/run/user/0/bus") << what;
        }
    }
}

} // namespace
} // namespace vantor::shell
