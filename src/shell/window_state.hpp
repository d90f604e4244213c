// The window's size and maximised state, kept between runs in a small JSON file. Free of GTK so
// that the file's rules can be tested on their own.
#pragma once

#include <optional>
#include <string>

namespace vantor::shell {

struct WindowState {
    int width = 0; // of the restored (not maximised) window, in the toolkit's pixels
    int height = 0;
    bool maximized = false;
};

// The state kept at `path`; none when the file is missing, damaged or names an unusable size.
std::optional<WindowState> read_window_state(const std::string& path);

// Keeps `state` at `path`, replacing the file atomically; false when it could not be written.
bool write_window_state(const std::string& path, const WindowState& state);

} // namespace vantor::shell
