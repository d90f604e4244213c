// Serves the program's own commands: matches the name exactly, extracts typed arguments, runs the
// body (as a task on the command pool, or inline) and answers once through the responder.
#pragma once

#include "common/responder.hpp"
#include "common/runtime.hpp"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vantor::app {

class Dispatcher {
  public:
    // `start_project_path`: the project file named on the command line, answered to the page.
    explicit Dispatcher(Runtime& runtime, std::optional<std::string> start_project_path = {})
        : runtime_(runtime), start_project_path_(std::move(start_project_path)) {}

    // False when `name` is not a command of the program (the caller reports "not found"); true
    // when the call was taken, before a task command has run.
    bool dispatch(std::string_view name, nlohmann::json args, Responder respond);

  private:
    Runtime& runtime_;
    std::optional<std::string> start_project_path_;
};

} // namespace vantor::app
