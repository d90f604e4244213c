// The page's path operations on any text: normalising is idempotent, a resolved path is absolute
// and free of "." and ".." segments, and a parent directory is never longer than its path.
#include "common/file_io.hpp"
#include "shell/path_ops.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace vantor;
using namespace vantor::shell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    // Several paths at once, split at NUL bytes: join and resolve take lists.
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        std::size_t end = text.find('\0', start);
        parts.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    for (const auto& path : parts) {
        std::string normal = paths::normalize(path);
        if (paths::normalize(normal) != normal) std::abort();
        if (files::parent_directory(path).size() > std::max<std::size_t>(path.size(), 1))
            std::abort();
        paths::basename(path, ".vt");
        paths::extname(path);
    }
    paths::join(parts);
    std::string resolved = paths::resolve(parts, "/home/user");
    if (!paths::is_absolute(resolved)) std::abort();
    for (auto segment : files::segments(resolved))
        if (segment == "." || segment == "..") std::abort();
    return 0;
}
