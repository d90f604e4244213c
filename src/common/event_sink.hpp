// The one way host services push events to the page. Implemented by the shell's bridge;
// safe to call from any thread, never blocks on the page.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace vantor {

class EventSink {
  public:
    virtual ~EventSink() = default;
    // Delivers `payload` to every listener of `event` in the page, in emission order.
    virtual void emit(const std::string& event, nlohmann::json payload) = 0;
};

} // namespace vantor
