// Serves the program's own commands: matches the name exactly, extracts typed arguments, runs the
// body (as a task on the command pool, or inline) and answers once through the responder.
#pragma once

#include "common/result.hpp"
#include "common/runtime.hpp"

#include <functional>
#include <nlohmann/json.hpp>
#include <string_view>

namespace vantor::app {

// Receives the one answer of a call: a JSON value, or the error string the page's promise rejects
// with. May be called from any thread.
using Responder = std::function<void(Result<nlohmann::json>)>;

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
