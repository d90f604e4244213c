#include "shell/navigation.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace vantor::shell {

namespace {

bool has_outside_scheme(std::string_view uri) {
    constexpr std::array<std::string_view, 4> schemes{"http:", "https:", "mailto:", "tel:"};
    std::string lower(uri.substr(0, 8));
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::any_of(schemes.begin(), schemes.end(),
                       [&](std::string_view s) { return lower.rfind(s, 0) == 0; });
}

} // namespace

NavigationVerdict decide_navigation(const NavigationRequest& request, std::string_view own_origin) {
    bool outside_link = has_outside_scheme(request.uri);
    bool opener_click = request.user_gesture &&
                        ((request.new_window && !request.meta_or_alt) || request.ctrl_or_shift);
    if (outside_link && opener_click) return NavigationVerdict::open_outside;
    if (request.new_window) return NavigationVerdict::refuse; // the application has one window
    if (request.uri.rfind(own_origin, 0) == 0 || request.uri == "about:blank")
        return NavigationVerdict::follow;
    return NavigationVerdict::refuse;
}

} // namespace vantor::shell
