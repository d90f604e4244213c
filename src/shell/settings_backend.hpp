// Where GTK keeps the settings its own dialogs write (the file chooser stores its sort order and
// size on every close). Free of GTK, so that the choice is tested on its own.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace vantor::shell {

// The GSettings backend to use instead of the default one, if any. Without a session bus
// (neither DBUS_SESSION_BUS_ADDRESS nor a socket at $XDG_RUNTIME_DIR/bus) the default dconf
// backend fails on every write and says so on standard error: "memory" keeps the dialogs'
// settings for the run instead. A backend the user chose is kept.
std::optional<std::string>
settings_backend_override(const std::function<std::optional<std::string>(const char*)>& env,
                          const std::function<bool(const std::string&)>& is_socket);

// Applies the override to this process's environment; call before GTK starts.
void choose_settings_backend();

} // namespace vantor::shell
