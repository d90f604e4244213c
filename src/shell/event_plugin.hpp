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
    void call(std::string_view operation, const nlohmann::json& args, Responder respond) override;

  private:
    Result<nlohmann::json> run(std::string_view operation, const nlohmann::json& args);

    EventSink* events_ = nullptr;
    std::map<std::uint64_t, std::string> listeners_;
    std::uint64_t next_id_ = 1;
};

// Event names are letters, digits and "-", "/", ":", "_".
bool valid_event_name(std::string_view name);

} // namespace vantor::shell
