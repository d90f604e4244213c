/*
 * Carries out the page's event calls: run checks the `event` argument first for every operation,
 * then dispatches by name, and call passes the value or error to the responder at once. listen
 * records increasing ids against event names, and emits go to the sink that attach supplies.
 */
#include "shell/event_plugin.hpp"

#include "shell/plugin_args.hpp"

#include <cctype>

namespace vantor::shell {

namespace {

using nlohmann::json;

constexpr std::string_view own_label = "main"; // the one window and its web view

// `target` is a label, or an object with a `label` (any kind: window, web view or any).
Result<std::string> target_label(const json& target) {
    // A plain string is the label itself; an object counts only with a string `label`, so
    // {"label": 3} is an error.
    if (target.is_string()) return target.get<std::string>();
    if (target.is_object() && target.contains("label") && target["label"].is_string())
        return target["label"].get<std::string>();
    return Error{"`target` must be a label or an object with a `label`"};
}

} // namespace

bool valid_event_name(std::string_view name) {
    if (name.empty()) return false;
    // Each byte is tested as unsigned char so bytes above 127 never reach std::isalnum as negative
    // values.
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '-' && c != '/' && c != ':' && c != '_') return false;
    return true;
}

void EventPlugin::call(std::string_view operation, const json& args, Responder respond) {
    respond(run(operation, args));
}

Result<json> EventPlugin::run(std::string_view operation, const json& args) {
    auto event = string_arg(args, "event");
    if (!event) return Error{event.error()};
    if (!valid_event_name(event.value()))
        return Error{"event names may only hold letters, digits, \"-\", \"/\", \":\" and \"_\": " +
                     event.value()};

    if (operation == "listen") {
        std::uint64_t id = next_id_++;
        listeners_.emplace(id, event.value());
        return json(id);
    }
    // unlisten also needs a valid `event`, though only the id picks the entry; an unknown id is
    // erased without error.
    if (operation == "unlisten") {
        const json& id = member(args, "id");
        if (!id.is_number_unsigned()) return Error{"`id` must be the number that listen answered"};
        listeners_.erase(id.get<std::uint64_t>());
        return json(nullptr);
    }
    if (operation == "emit_to") {
        auto label = target_label(member(args, "target"));
        if (!label) return Error{label.error()};
        // Only the single window's label passes, so a checked emit_to then sends exactly as emit
        // does.
        if (label.value() != own_label)
            return Error{"there is no window or web view named " + label.value()};
    } else if (operation != "emit") {
        return Error{"not an operation of the event plug-in"};
    }
    // Before attach there is no sink, so the emit is refused rather than lost.
    if (!events_) return Error{"the event path is not ready"};
    events_->emit(event.value(), member(args, "payload"));
    return json(nullptr);
}

} // namespace vantor::shell
