/*
 * Tests containment on resolved path text by prefix plus a boundary: "/a/bc" is not within "/a"
 * because the next character must be '/'; "/" contains every absolute path.
 */
#include "shell/fs_path.hpp"

namespace vantor::shell {

bool is_within(std::string_view path, std::string_view dir) {
    if (dir == "/") return !path.empty() && path.front() == '/';
    if (path.substr(0, dir.size()) != dir) return false;
    return path.size() == dir.size() || path[dir.size()] == '/';
}

bool is_child_of(std::string_view path, std::string_view dir) {
    if (path == dir || !is_within(path, dir)) return false;
    // For "/a" and "/a/b" the rest is "b", a child; "/a/b/c" leaves "b/c" and fails.
    std::string_view rest = path.substr(dir == "/" ? 1 : dir.size() + 1);
    return !rest.empty() && rest.find('/') == std::string_view::npos;
}

} // namespace vantor::shell
