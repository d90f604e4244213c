// Serves the program's own commands: matches the name exactly, extracts typed arguments, runs the
// body (as a task on the command pool, or inline) and answers once through the responder.
#pragma once

#include "common/responder.hpp"
#include "common/runtime.hpp"

#include <nlohmann/json.hpp>
#include <string_view>

namespace vantor::app {

class Dispatcher {
  public:
    explicit Dispatcher(Runtime& runtime) : runtime_(runtime) {}

    // False when `name` is not a command of the program (the caller reports "not found"); true
    // when the call was taken, before a task command has run.
    bool dispatch(std::string_view name, nlohmann::json args, Responder respond);

  private:
    Runtime& runtime_;
};

} // namespace vantor::app
