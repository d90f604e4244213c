// Real-path resolution of any path below a small tree with links in every form (relative,
// absolute, a loop, a link to a file, a chain): it only looks, never writes. A resolved path is
// absolute, free of "." and ".." segments, and resolves to itself again.
#include "common/file_io.hpp"
#include "shell/fs_path.hpp"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace vantor;

namespace {

namespace fs = std::filesystem;

// One fixed tree, made again as it was by every run (libFuzzer ends without running destructors,
// so a tree per run would be left behind).
std::string make_tree() {
    const fs::path root = fs::temp_directory_path() / "vantor-fuzz-real-path";
    fs::create_directories(root / "real/inner");
    std::FILE* file = std::fopen((root / "real/inner/file").c_str(), "w");
    if (file) std::fclose(file);
    auto link = [&](const fs::path& target, const char* name) {
        std::error_code ignored;
        fs::create_symlink(target, root / name, ignored);
    };
    link("real/inner", "relative");
    link(root / "real", "absolute");
    link("loop-b", "loop-a");
    link("loop-a", "loop-b");
    link("real/inner/file", "to-file");
    link("relative/..", "up");
    link("chain-2", "chain-1");
    link("absolute/inner", "chain-2");
    link("../..", "real/inner/out");
    return root.string();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string root = make_tree();
    std::string path = root + "/" + std::string(reinterpret_cast<const char*>(data), size);
    auto resolved = shell::resolve_physical(path);
    if (!resolved) return 0;
    const std::string& real = resolved.value();
    if (real.empty() || real.front() != '/') std::abort();
    for (auto segment : files::segments(real))
        if (segment == "." || segment == "..") std::abort();
    auto again = shell::resolve_physical(real);
    if (!again || again.value() != real) std::abort();
    return 0;
}
