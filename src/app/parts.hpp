// What differs between the product and a testing build: the dialogs, the launcher and any
// further plug-ins. CMake builds one of desktop_parts.cpp and testing_parts.cpp.
#pragma once

#include "shell/plugin.hpp"
#include "shell/plugins/dialog/dialog_plugin.hpp"
#include "shell/plugins/opener/opener_plugin.hpp"

#include <memory>
#include <vector>

namespace vantor::app {

struct DesktopParts {
    std::shared_ptr<shell::DialogPresenter> dialogs;
    std::shared_ptr<shell::Launcher> launcher;
    std::vector<std::unique_ptr<shell::Plugin>> plugins;
};

DesktopParts desktop_parts();

} // namespace vantor::app
