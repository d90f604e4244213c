// Where a navigation of the page may go. The page never leaves the application's own origin: a
// clicked link must not replace the open project. Web links meant for outside open in the
// system's default application.
#pragma once

#include <string>
#include <string_view>

namespace vantor::shell {

struct NavigationRequest {
    std::string uri;
    bool new_window = false;    // target "_blank" or window.open
    bool ctrl_or_shift = false; // held while clicking
    bool meta_or_alt = false;
    bool user_gesture = false;
};

// The scheme of `uri` in lower case ("HTTPS://x" gives "https"); "" when it has none.
std::string uri_scheme(std::string_view uri);
// The schemes whose addresses may be handed to the system's default application: web, mail and
// telephone links. Clicked links and the opener plug-in both ask this one list.
bool opens_outside(std::string_view scheme);

enum class NavigationVerdict { follow, open_outside, refuse };

NavigationVerdict decide_navigation(const NavigationRequest& request, std::string_view own_origin);

} // namespace vantor::shell
