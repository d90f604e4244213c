// The project named on the command line: `vantor FILE.vt` opens FILE.vt at start.
#pragma once

#include <optional>
#include <string>

namespace vantor::app {

// The first argument after the program's name, made absolute against the working directory, so
// that the recent list names the file wherever the application starts next. None when there is no
// first argument, when it is empty or when it starts with '-' (an option, never a path); later
// arguments are never taken as a path.
std::optional<std::string> project_path_argument(int argc, const char* const* argv);

} // namespace vantor::app
