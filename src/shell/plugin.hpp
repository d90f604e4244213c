// A shell plug-in: a named group of operations the page may call as "plugin:<name>|<operation>".
#pragma once

#include "common/responder.hpp"

#include <nlohmann/json.hpp>
#include <string_view>

namespace vantor::shell {

class Window;

class Plugin {
  public:
    virtual ~Plugin() = default;
    virtual std::string_view name() const = 0;
    // Runs on the UI thread; answers through `respond`, now or later.
    virtual void call(std::string_view operation, const nlohmann::json& args, Responder respond) = 0;
};

} // namespace vantor::shell
