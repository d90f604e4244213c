#include "app/start_path.hpp"

#include <filesystem>
#include <system_error>

namespace vantor::app {

std::optional<std::string> project_path_argument(int argc, const char* const* argv) {
    if (argc < 2 || argv[1] == nullptr) return std::nullopt;
    std::string first = argv[1];
    if (first.empty() || first.front() == '-') return std::nullopt;
    std::error_code error;
    auto absolute = std::filesystem::absolute(first, error);
    // Without a working directory the path stays as given; opening it then reports the failure.
    if (error) return first;
    return absolute.lexically_normal().string();
}

} // namespace vantor::app
