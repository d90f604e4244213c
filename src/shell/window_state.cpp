/*
 * Reads and writes the window's size and maximised state as a JSON object with integer "width" and
 * "height" and a boolean "maximized". Reading gives none unless the file can be read and all three
 * members are present and usable. Writing replaces the file atomically.
 */
#include "shell/window_state.hpp"

#include "common/file_io.hpp"

#include <nlohmann/json.hpp>

namespace vantor::shell {

namespace {

// Sizes outside this range are no window anyone left behind: a damaged or hand-edited file.
constexpr int smallest = 100;
constexpr int largest = 32767;

// A member that is missing, not an integer (800.5) or outside 100..32767 gives none. For example,
// a width of 50 makes the whole read give none.
std::optional<int> size_member(const nlohmann::json& state, const char* key) {
    auto it = state.find(key);
    if (it == state.end() || !it->is_number_integer()) return std::nullopt;
    auto value = it->get<long long>();
    if (value < smallest || value > largest) return std::nullopt;
    return static_cast<int>(value);
}

} // namespace

std::optional<WindowState> read_window_state(const std::string& path) {
    auto text = files::read_if_exists(path);
    if (!text || !text.value()) return std::nullopt;
    // Parsing without exceptions turns malformed text into a discarded value, which is not an
    // object and so gives none.
    auto state = nlohmann::json::parse(*text.value(), nullptr, false);
    if (!state.is_object()) return std::nullopt;
    auto width = size_member(state, "width");
    auto height = size_member(state, "height");
    auto maximized = state.find("maximized");
    if (!width || !height || maximized == state.end() || !maximized->is_boolean())
        return std::nullopt;
    return WindowState{*width, *height, maximized->get<bool>()};
}

bool write_window_state(const std::string& path, const WindowState& state) {
    nlohmann::json text{
        {"width", state.width}, {"height", state.height}, {"maximized", state.maximized}};
    return static_cast<bool>(files::write_atomically(path, text.dump()));
}

} // namespace vantor::shell
