#include "shell/plugin_registry.hpp"

#include "shell/capabilities.hpp"

#include <exception>
#include <string>

namespace vantor::shell {

void PluginRegistry::call(std::string_view name, const nlohmann::json& args, Responder respond) {
    std::string_view rest = name.substr(name.find(':') + 1);
    auto bar = rest.find('|');
    std::string_view plugin = rest.substr(0, bar);
    std::string_view operation = bar == std::string_view::npos ? std::string_view{} : rest.substr(bar + 1);
    std::string label = std::string(plugin) + "|" + std::string(operation);

    switch (check_grant(plugin, operation)) {
    case Grant::refused:
        respond(Error{label + " not allowed: the operation is outside the window's capabilities"});
        return;
    case Grant::unsupported:
        respond(Error{label + " is not supported by this application"});
        return;
    case Grant::allowed:
        break;
    }
    // A plug-in's own errors name the operation they come from.
    Responder answer = [label, respond](Result<nlohmann::json> result) {
        if (!result) return respond(Error{label + ": " + result.error()});
        respond(std::move(result));
    };
    for (auto& p : plugins_) {
        if (p->name() != plugin) continue;
        try {
            p->call(operation, args, answer);
        } catch (const std::exception& e) {
            respond(Error{label + " failed: " + e.what()});
        }
        return;
    }
    respond(Error{label + " is not available: the plug-in is not loaded"});
}

} // namespace vantor::shell
