/*
 * Builds DesktopParts from the shell's native dialog presenter and desktop launcher.
 */
#include "app/parts.hpp"

namespace vantor::app {

DesktopParts desktop_parts() {
    return {shell::make_native_dialog_presenter(), shell::make_desktop_launcher(), {}};
}

} // namespace vantor::app
