/*
 * Answers the app plug-in's operations with facts from the identity that `attach` stores. Each
 * operation ignores its arguments and runs on the UI thread.
 */
#include "shell/plugins/app/app_plugin.hpp"

namespace vantor::shell {

std::vector<Operation> AppPlugin::operations() {
    using nlohmann::json;
    // `value` is called on every request, so the answer reflects the identity as of the latest
    // attach.
    auto fact = [](auto value) {
        return answer_with([value](const json&) { return Result<json>(json(value())); });
    };
    return {
        {"name", RunsOn::ui, fact([this] { return identity_.product_name; })},
        {"version", RunsOn::ui, fact([this] { return identity_.version; })},
        {"shell_version", RunsOn::ui, fact([this] { return identity_.version; })},
        {"identifier", RunsOn::ui, fact([this] { return identity_.identifier; })},
        // Not installed from a package format this application knows of.
        {"bundle_type", RunsOn::ui, fact([] { return nullptr; })},
    };
}

} // namespace vantor::shell
