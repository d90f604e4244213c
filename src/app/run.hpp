// Configures the shell and runs the application until its window closes.
#pragma once

#include "common/runtime.hpp"

namespace vantor::app {

struct RunOptions {
    bool automation = false; // testing builds: accept a WebDriver session
};

// Returns the process's exit status.
int run(Runtime& runtime, const RunOptions& options);

} // namespace vantor::app
