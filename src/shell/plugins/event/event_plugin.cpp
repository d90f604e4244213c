/*
 * The event plug-in's operations. Each one first checks the `event` argument's name, then does one
 * of three things: records a listener id, drops one, or forwards the payload to the host's event
 * sink. Listeners are kept only as a map from id to name, and `emit` never consults that map, so
 * sending goes straight to the sink. `emit_to` accepts the single label "main" and then behaves as
 * `emit`. The sink pointer is set by attach, and until then sending answers an error.
 */
#include "shell/plugins/event/event_plugin.hpp"

#include "shell/plugin_args.hpp"

#include <cctype>

namespace vantor::shell {

namespace {

using nlohmann::json;

// This is the only target `emit_to` accepts; any other label is refused with an error naming it.
constexpr std::string_view own_label = "main"; // the one window and its web view

// `target` is a label, or an object with a `label` (any kind: window, web view or any).
Result<std::string> target_label(const json& target) {
    // A bare string is taken as the label. An object must hold a string `label`. Anything else,
    // such as a number or an object without `label`, gets the error below.
    if (target.is_string()) return target.get<std::string>();
    if (target.is_object() && target.contains("label") && target["label"].is_string())
        return target["label"].get<std::string>();
    return Error{"`target` must be a label or an object with a `label`"};
}

} // namespace

// An empty name is refused. Each byte is cast to unsigned char before std::isalnum, which the
// function requires. For example, "app:ready" passes, while "app ready" fails on the space.
bool valid_event_name(std::string_view name) {
    if (name.empty()) return false;
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '-' && c != '/' && c != ':' && c != '_') return false;
    return true;
}

std::vector<Operation> EventPlugin::operations() {
    return {
        {"listen", RunsOn::ui, on_event([this](const std::string& event, const json&) {
             // Ids start at 1 and only grow, so the same id is never answered twice in the
             // plug-in's life.
             std::uint64_t id = next_id_++;
             listeners_.emplace(id, event);
             return Result<json>(json(id));
         })},
        {"unlisten", RunsOn::ui, on_event([this](const std::string&, const json& args) {
             const json& id = member(args, "id");
             if (!id.is_number_unsigned())
                 return Result<json>(Error{"`id` must be the number that listen answered"});
             // Erasing an id that is not held does nothing, so unlisten answers null for unknown
             // or repeated ids too.
             listeners_.erase(id.get<std::uint64_t>());
             return Result<json>(json(nullptr));
         })},
        {"emit", RunsOn::ui, on_event([this](const std::string& event, const json& args) {
             return emit(event, args);
         })},
        {"emit_to", RunsOn::ui, on_event([this](const std::string& event, const json& args) {
             auto label = target_label(member(args, "target"));
             if (!label) return Result<json>(Error{label.error()});
             if (label.value() != own_label)
                 return Result<json>(
                     Error{"there is no window or web view named " + label.value()});
             return emit(event, args);
         })},
    };
}

OperationHandler
EventPlugin::on_event(std::function<Result<json>(const std::string&, const json&)> operation) {
    // The name check sits here so every operation receives a name that is present, a string and
    // valid.
    return answer_with([operation = std::move(operation)](const json& args) -> Result<json> {
        auto event = string_arg(args, "event");
        if (!event) return Error{event.error()};
        if (!valid_event_name(event.value()))
            return Error{
                "event names may only hold letters, digits, \"-\", \"/\", \":\" and \"_\": " +
                event.value()};
        return operation(event.value(), args);
    });
}

Result<json> EventPlugin::emit(const std::string& event, const json& args) {
    // An emit before attach has set the sink answers this error rather than using a null pointer.
    if (!events_) return Error{"the event path is not ready"};
    events_->emit(event, member(args, "payload"));
    return json(nullptr);
}

} // namespace vantor::shell
