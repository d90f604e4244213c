// The window plug-in, made behind a GTK-free interface so that the application can register it
// without seeing GTK.
#pragma once

#include "shell/plugin.hpp"

#include <memory>

namespace vantor::shell {

std::unique_ptr<Plugin> make_window_plugin();

} // namespace vantor::shell
