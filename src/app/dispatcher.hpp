// Serves the program's own commands: matches the name exactly, extracts typed arguments, runs the
// body (as a task on the command pool, or inline) and answers once through the responder.
#pragma once

#include "common/responder.hpp"
#include "common/runtime.hpp"
#include "http/files.hpp"

#include <nlohmann/json.hpp>
#include <string_view>

namespace vantor::app {

class Dispatcher {
  public:
    // `read_page_file` reads the files that `add_file` registers: only what the page may read.
    Dispatcher(Runtime& runtime, http::PageFileReader read_page_file)
        : runtime_(runtime), read_page_file_(std::move(read_page_file)) {}

    // False when `name` is not a command of the program (the caller reports "not found"); true
    // when the call was taken, before a task command has run.
    bool dispatch(std::string_view name, nlohmann::json args, Responder respond);

  private:
    Runtime& runtime_;
    http::PageFileReader read_page_file_;
};

} // namespace vantor::app
