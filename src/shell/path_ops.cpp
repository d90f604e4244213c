/*
 * Works on path text alone: fold does the "." and ".." folding that normalize, join and resolve
 * build on, while basename and extname look only at the last segment.
 */
#include "shell/path_ops.hpp"

namespace vantor::shell::paths {

namespace {

// Folds "." and ".." of `path`'s segments; ".." above the start is kept only for relative paths.
std::string fold(std::string_view path, bool absolute) {
    // For example, the relative "a/../../b" keeps "a", pops it for the first "..", keeps the
    // second ".." because nothing is left to pop, and gives "../b"; for an absolute path that
    // second ".." would be dropped.
    std::vector<std::string_view> kept;
    for (auto segment : segments(path)) {
        if (segment == ".") continue;
        if (segment == "..") {
            if (!kept.empty() && kept.back() != "..")
                kept.pop_back();
            else if (!absolute)
                kept.push_back(segment);
            continue;
        }
        kept.push_back(segment);
    }
    std::string out;
    for (auto segment : kept) {
        if (!out.empty()) out += '/';
        out += segment;
    }
    return out;
}

std::string_view strip_trailing_slashes(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return path;
}

} // namespace

bool is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::string normalize(std::string_view path) {
    if (path.empty()) return ".";
    bool absolute = is_absolute(path);
    bool trailing = path.back() == '/';
    std::string body = fold(path, absolute);
    // A relative path that folds to nothing, such as "a/..", gives "."; an absolute one, such as
    // "/", gives "/" and takes no extra trailing slash.
    if (body.empty() && !absolute) body = ".";
    if (!body.empty() && trailing) body += '/';
    return absolute ? "/" + body : body;
}

std::string join(const std::vector<std::string>& parts) {
    std::string joined;
    for (const auto& part : parts) {
        if (part.empty()) continue;
        if (!joined.empty()) joined += '/';
        joined += part;
    }
    return joined.empty() ? "." : normalize(joined);
}

std::string resolve(const std::vector<std::string>& parts, std::string_view cwd) {
    std::string resolved;
    bool absolute = false;
    // Walks from the last part back and stops at the first absolute one, so resolve({"a", "/b",
    // "c"}) gives "/b/c" and the current directory is not used.
    for (auto it = parts.rbegin(); it != parts.rend() && !absolute; ++it) {
        if (it->empty()) continue;
        resolved = resolved.empty() ? *it : *it + "/" + resolved;
        absolute = is_absolute(*it);
    }
    if (!absolute) resolved = std::string(cwd) + "/" + resolved;
    return "/" + fold(resolved, true);
}

std::string basename(std::string_view path, std::optional<std::string_view> suffix) {
    path = strip_trailing_slashes(path);
    if (path == "/") return "";
    std::size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // The suffix is removed only when the name is longer than it, so basename("x.vt", "x.vt")
    // stays "x.vt".
    if (suffix && !suffix->empty() && name.size() > suffix->size() &&
        name.substr(name.size() - suffix->size()) == *suffix)
        name.remove_suffix(suffix->size());
    return std::string(name);
}

std::string extname(std::string_view path) {
    std::string name = basename(path);
    std::size_t dot = name.rfind('.');
    // A leading dot alone, as in ".bashrc", gives ""; ".." needs its own test because its last dot
    // is at position 1.
    if (dot == std::string::npos || dot == 0 || name == "..") return "";
    return name.substr(dot);
}

} // namespace vantor::shell::paths
