/*
 * Checks each address with refuse_url before handing it to the shared Launcher, both for page
 * links the shell passes out and for the page's "open_url" call, and checks that a file exists
 * before revealing it. Refusals and launch failures go back to the page as errors, or only to the
 * report for links, which have no caller to answer.
 */
#include "shell/plugins/opener/opener_plugin.hpp"

#include "common/report.hpp"
#include "shell/fs_path.hpp"
#include "shell/navigation.hpp"
#include "shell/plugin_args.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace vantor::shell {

namespace {

using nlohmann::json;

} // namespace

std::optional<std::string> refuse_url(std::string_view url) {
    constexpr const char* allowed = "only http, https, mailto and tel addresses may be opened";
    auto colon = url.find(':');
    // A missing colon or one at the very start (":x") means there is no scheme at all.
    if (colon == std::string_view::npos || colon == 0)
        return std::string("not an address: ") + allowed;
    std::string scheme = uri_scheme(url);
    std::string_view rest = url.substr(colon + 1);
    // A refused scheme is reported as such even when the address also holds spaces, since the byte
    // check comes after it.
    if (!opens_outside(scheme)) return "the " + scheme + ": scheme is refused: " + allowed;
    // Nothing a launcher could read as a second argument or a line break.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f)
            return std::string("the address holds spaces or control characters");
    if ((scheme == "http" || scheme == "https") && (rest.size() < 3 || rest.substr(0, 2) != "//"))
        return "the address has no host";
    // "mailto:" with nothing after the colon is refused.
    if (rest.empty()) return std::string("the address is empty");
    return std::nullopt;
}

void OpenerPlugin::attach(ShellServices& services) {
    // The opener keeps its own share of the launcher; with no page call to answer, refusals and
    // failures are only reported.
    services.set_link_opener([launcher = launcher_](const std::string& uri) {
        if (auto refused = refuse_url(uri)) {
            fail("not opening " + uri, *refused);
            return;
        }
        launcher->open_url(uri, [uri](Result<Unit> done) {
            if (!done) fail("could not open " + uri, done.error());
        });
    });
}

std::vector<Operation> OpenerPlugin::operations() {
    auto answer = [](Responder respond) {
        return [respond](Result<Unit> done) {
            if (!done) return respond(Error{done.error()});
            respond(json(nullptr));
        };
    };
    return {
        {"open_url", RunsOn::ui,
         [this, answer](const json& args, Responder respond) {
             auto url = string_arg(args, "url");
             if (!url) return respond(Error{url.error()});
             // Any non-null "with" is refused rather than ignored.
             if (!member(args, "with").is_null())
                 return respond(Error{"opening with a chosen program is not supported; the "
                                      "default application is used"});
             if (auto refused = refuse_url(url.value())) return respond(Error{*refused});
             launcher_->open_url(url.value(), answer(respond));
         }},
        {"reveal_item_in_dir", RunsOn::ui,
         [this, answer](const json& args, Responder respond) {
             auto path = string_arg(args, "path");
             if (!path) return respond(Error{path.error()});
             auto resolved = resolve_physical(path.value());
             if (!resolved) return respond(Error{resolved.error()});
             // The path as given goes into the message, the resolved one into the check and the
             // reveal.
             struct stat info {};
             if (::stat(resolved.value().c_str(), &info) != 0)
                 return respond(Error{"there is no " + path.value()});
             launcher_->reveal(resolved.value(), answer(respond));
         }},
    };
}

} // namespace vantor::shell
