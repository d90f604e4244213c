// Configures the shell and runs the application until its window closes.
#pragma once

#include "common/runtime.hpp"

#include <optional>
#include <string>

namespace vantor::app {

struct RunOptions {
    bool automation = false;                 // testing builds: accept a WebDriver session
    std::optional<std::string> project_path; // the project file to open at start
};

// Returns the process's exit status.
int run(Runtime& runtime, const RunOptions& options);

} // namespace vantor::app
