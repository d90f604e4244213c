/*
 * A table of navigation requests, each decided by decide_navigation against the app origin. Pages
 * on the app origin are followed. Web, mailto and tel links, with the scheme matched without
 * regard to case, are opened outside, but only when they come from a blank-target link or a
 * ctrl-click made by the user. Everything else is refused: a plain click away, a script redirect,
 * file: and javascript: URLs, another app host, a click with alt held, and a new window opened
 * without a gesture.
 */
#include "shell/navigation.hpp"

#include <gtest/gtest.h>

namespace vantor::shell {
namespace {

constexpr std::string_view origin = "app://localhost/";

struct Case {
    const char* name;
    NavigationRequest request;
    NavigationVerdict verdict;
};

// Parameterised over Case, so each row runs as its own test.
class Navigation : public testing::TestWithParam<Case> {};

TEST_P(Navigation, Decides) {
    EXPECT_EQ(decide_navigation(GetParam().request, origin), GetParam().verdict);
}

// The name generator turns each row's name into its test name, so a failure names the row that
// broke.
INSTANTIATE_TEST_SUITE_P(
    Table, Navigation,
    testing::Values(Case{"own_page",
                         {"app://localhost/index.html", false, false, false, false},
                         NavigationVerdict::follow},
                    Case{"blank_link_https",
                         {"https://example.org/", true, false, false, true},
                         NavigationVerdict::open_outside},
                    Case{"blank_link_mailto",
                         {"mailto:a@b.c", true, false, false, true},
                         NavigationVerdict::open_outside},
                    Case{"blank_link_with_alt",
                         {"https://example.org/", true, false, true, true},
                         NavigationVerdict::refuse},
                    Case{"ctrl_click_http",
                         {"http://example.org/", false, true, false, true},
                         NavigationVerdict::open_outside},
                    Case{"ctrl_click_tel",
                         {"TEL:+123", false, true, false, true},
                         NavigationVerdict::open_outside},
                    Case{"plain_click_away",
                         {"https://example.org/", false, false, false, true},
                         NavigationVerdict::refuse},
                    Case{"script_redirect",
                         {"https://example.org/", false, false, false, false},
                         NavigationVerdict::refuse},
                    Case{"blank_link_file",
                         {"file:///etc/passwd", true, false, false, true},
                         NavigationVerdict::refuse},
                    Case{"ctrl_click_javascript",
                         {"javascript:alert(1)", false, true, false, true},
                         NavigationVerdict::refuse},
                    Case{"other_app_host",
                         {"app://elsewhere/index.html", false, false, false, true},
                         NavigationVerdict::refuse},
                    Case{"window_open_without_gesture",
                         {"https://example.org/", true, false, false, false},
                         NavigationVerdict::refuse}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
} // namespace vantor::shell
