#include "app/parts.hpp"

#include "shell/plugins/test/test_plugin.hpp"

namespace vantor::app {

// Tests answer the dialogs and see what would have been opened outside.
DesktopParts desktop_parts() {
    auto seam = std::make_shared<shell::TestSeam>();
    DesktopParts parts{shell::make_scripted_dialog_presenter(seam),
                       std::make_shared<shell::RecordingLauncher>(seam),
                       {}};
    parts.plugins.push_back(shell::make_test_plugin(seam));
    return parts;
}

} // namespace vantor::app
