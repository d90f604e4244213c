// Serves the program's own commands: matches the name exactly, extracts typed arguments, runs the
// body (as a task on the command pool, or inline) and answers once through the responder.
#pragma once

#include "app/project_file.hpp"
#include "common/responder.hpp"
#include "common/runtime.hpp"
#include "http/files.hpp"
#include "recovery/store.hpp"

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vantor::app {

class Dispatcher {
  public:
    // `read_page_file` reads the files that `add_file` registers: only what the page may read.
    // `start_project_path`: the project file named on the command line, answered to the page.
    // `recovery`: this run's recovery files; without it the recovery commands fail.
    Dispatcher(Runtime& runtime, http::PageFileReader read_page_file,
               std::optional<std::string> start_project_path = {},
               std::shared_ptr<recovery::RecoveryStore> recovery = {})
        : runtime_(runtime), read_page_file_(std::move(read_page_file)),
          start_project_path_(std::move(start_project_path)), recovery_(std::move(recovery)) {}

    // False when `name` is not a command of the program (the caller reports "not found"); true
    // when the call was taken, before a task command has run.
    bool dispatch(std::string_view name, nlohmann::json args, Responder respond);

  private:
    Runtime& runtime_;
    http::PageFileReader read_page_file_;
    std::optional<std::string> start_project_path_;
    std::shared_ptr<recovery::RecoveryStore> recovery_;
    std::shared_ptr<ProjectFileRecord> project_file_ = std::make_shared<ProjectFileRecord>();
};

} // namespace vantor::app
