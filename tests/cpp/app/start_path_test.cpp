// Which command-line argument names the project to open at start.
#include "app/start_path.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

namespace vantor::app {
namespace {

// Puts a program name in front as argv[0], so the vector holds only the real arguments, and passes
// argc and argv as main would receive them.
std::optional<std::string> path_of(std::vector<const char*> args) {
    args.insert(args.begin(), "vantor");
    return project_path_argument(static_cast<int>(args.size()), args.data());
}

// Only the first argument is considered: if it is empty or starts with '-', there is no path even
// when a path follows. Relative paths are made absolute against the working directory and
// normalised, so "./plans/../site.vt" becomes cwd/site.vt. Absolute paths are kept as given,
// spaces and non-ASCII included.
TEST(ProjectPathArgument, OnlyAFirstArgumentThatIsNoOptionIsAPath) {
    const auto cwd = std::filesystem::current_path();
    struct Case {
        std::vector<const char*> args;
        std::optional<std::string> path;
    };
    const std::vector<Case> cases = {
        {{}, std::nullopt},
        {{""}, std::nullopt},
        {{"/srv/site.vt"}, "/srv/site.vt"},
        {{"/srv/site.vt", "/srv/other.vt"}, "/srv/site.vt"},
        {{"/srv/site.vt", "--automation"}, "/srv/site.vt"},
        {{"--automation", "/srv/site.vt"}, std::nullopt},
        {{"-"}, std::nullopt},
        {{"-site.vt"}, std::nullopt},
        {{"site.vt"}, (cwd / "site.vt").string()},
        {{"./plans/../site.vt"}, (cwd / "site.vt").string()},
        {{"/srv/a b/Ünïcode.vt"}, "/srv/a b/Ünïcode.vt"},
    };
    for (const auto& c : cases) {
        std::string shown = c.args.empty() ? "(none)" : c.args.front();
        EXPECT_EQ(path_of(c.args), c.path) << shown;
    }
}

} // namespace
} // namespace vantor::app
