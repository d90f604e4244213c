#include "shell/fs_path.hpp"

#include "shell/path_ops.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <limits.h>

namespace vantor::shell {

namespace {

constexpr int max_links = 40; // as the kernel's own limit for one lookup

std::deque<std::string> split(std::string_view path) {
    auto parts = paths::segments(path);
    return {parts.begin(), parts.end()};
}

std::string parent_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

std::string child_of(const std::string& dir, const std::string& name) {
    return dir == "/" ? "/" + name : dir + "/" + name;
}

} // namespace

Result<std::string> resolve_physical(std::string_view path) {
    if (path.find('\0') != std::string_view::npos) return Error{"the path contains a NUL byte"};
    if (path.empty() || path.front() != '/')
        return Error{"the path must be absolute: " + std::string(path)};

    std::deque<std::string> pending = split(path);
    std::string resolved = "/";
    bool missing = false; // below a missing component nothing can be a link
    int links = 0;
    while (!pending.empty()) {
        std::string segment = std::move(pending.front());
        pending.pop_front();
        if (segment == ".") continue;
        if (segment == "..") {
            resolved = parent_of(resolved);
            struct stat info {};
            if (missing) missing = ::lstat(resolved.c_str(), &info) != 0;
            continue;
        }
        std::string candidate = child_of(resolved, segment);
        if (missing) {
            resolved = std::move(candidate);
            continue;
        }
        struct stat info {};
        if (::lstat(candidate.c_str(), &info) != 0) {
            if (errno != ENOENT && errno != ENOTDIR)
                return Error{"cannot resolve " + std::string(path) + ": " + std::strerror(errno)};
            missing = true;
            resolved = std::move(candidate);
            continue;
        }
        if (!S_ISLNK(info.st_mode)) {
            resolved = std::move(candidate);
            continue;
        }
        if (++links > max_links)
            return Error{"too many levels of symbolic links in " + std::string(path)};
        char target[PATH_MAX];
        ssize_t n = ::readlink(candidate.c_str(), target, sizeof target - 1);
        if (n < 0)
            return Error{"cannot resolve " + std::string(path) + ": " + std::strerror(errno)};
        std::string_view link(target, static_cast<std::size_t>(n));
        auto link_parts = split(link);
        pending.insert(pending.begin(), link_parts.begin(), link_parts.end());
        if (!link.empty() && link.front() == '/') resolved = "/";
    }
    return resolved;
}

bool is_within(std::string_view path, std::string_view dir) {
    if (dir == "/") return !path.empty() && path.front() == '/';
    if (path.substr(0, dir.size()) != dir) return false;
    return path.size() == dir.size() || path[dir.size()] == '/';
}

bool is_child_of(std::string_view path, std::string_view dir) {
    if (path == dir || !is_within(path, dir)) return false;
    std::string_view rest = path.substr(dir == "/" ? 1 : dir.size() + 1);
    return !rest.empty() && rest.find('/') == std::string_view::npos;
}

} // namespace vantor::shell
