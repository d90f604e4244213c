/*
 * Classifies page navigations: uri_scheme gives the lower-cased scheme, opens_outside checks it
 * against the short list for the default application, and decide_navigation weighs that together
 * with the click's modifiers, its new-window flag and the application's origin to give one
 * verdict.
 */
#include "shell/navigation.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace vantor::shell {

std::string uri_scheme(std::string_view uri) {
    // The first colon anywhere in the text ends the scheme; an address with no colon has none and
    // never opens outside.
    auto colon = uri.find(':');
    if (colon == std::string_view::npos) return "";
    std::string scheme(uri.substr(0, colon));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme;
}

bool opens_outside(std::string_view scheme) {
    constexpr std::array<std::string_view, 4> schemes{"http", "https", "mailto", "tel"};
    return std::find(schemes.begin(), schemes.end(), scheme) != schemes.end();
}

NavigationVerdict decide_navigation(const NavigationRequest& request, std::string_view own_origin) {
    bool outside_link = opens_outside(uri_scheme(request.uri));
    bool opener_click = request.user_gesture &&
                        ((request.new_window && !request.meta_or_alt) || request.ctrl_or_shift);
    if (outside_link && opener_click) return NavigationVerdict::open_outside;
    if (request.new_window) return NavigationVerdict::refuse; // the application has one window
    // A plain click on an outside link in the same window gets here, is not of the own origin and
    // is refused.
    if (request.uri.rfind(own_origin, 0) == 0 || request.uri == "about:blank")
        return NavigationVerdict::follow;
    return NavigationVerdict::refuse;
}

} // namespace vantor::shell
