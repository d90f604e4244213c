// The event plug-in: the page's own use of the host's event path, behind the capability check.
// `emit` and `emit_to` send an event through the host to the page's listeners; `listen` and
// `unlisten` register and drop interest in an event name.
#pragma once

#include "shell/plugin.hpp"

#include <cstdint>
#include <map>
#include <string>

namespace vantor::shell {

class EventPlugin final : public Plugin {
  public:
    std::string_view name() const override { return "event"; }
    void attach(ShellServices& services) override { events_ = &services.events(); }
    std::vector<Operation> operations() override;

  private:
    // An operation on the event named by the argument `event`.
    OperationHandler on_event(
        std::function<Result<nlohmann::json>(const std::string&, const nlohmann::json&)> operation);
    Result<nlohmann::json> emit(const std::string& event, const nlohmann::json& args);

    EventSink* events_ = nullptr;
    std::map<std::uint64_t, std::string> listeners_;
    std::uint64_t next_id_ = 1;
};

// Event names are letters, digits and "-", "/", ":", "_".
bool valid_event_name(std::string_view name);

} // namespace vantor::shell
