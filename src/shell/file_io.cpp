#include "shell/file_io.hpp"

#include "common/file_io.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <span>

namespace vantor::shell {

namespace {

std::string failure(std::string_view what, const std::string& path, const std::string& reason) {
    return std::string(what) + " " + path + ": " + reason;
}

} // namespace

Result<std::optional<std::string>> read_if_exists(const std::string& path) {
    files::Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        if (errno == ENOENT) return std::optional<std::string>{};
        return Error{failure("cannot read", path, files::os_error(errno).message)};
    }
    std::string content;
    if (int error = files::read_to_end(fd.get(), content))
        return Error{failure("cannot read", path, files::os_error(error).message)};
    return std::optional<std::string>{std::move(content)};
}

Result<Unit> write_atomically(const std::string& path, std::string_view bytes) {
    auto made = files::make_directories(files::parent_directory(path));
    if (!made) return Error{failure("cannot write", path, made.error())};
    std::span<const std::uint8_t> raw(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                      bytes.size());
    auto written = files::replace_file(path, raw);
    if (!written) return Error{failure("cannot write", path, written.error())};
    return Unit{};
}

Result<std::string> set_aside(const std::string& path) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string base = path + ".corrupt-" + stamp;
    for (int n = 0; n < 1000; ++n) {
        std::string backup = n == 0 ? base : base + "-" + std::to_string(n);
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, backup.c_str(), RENAME_NOREPLACE) == 0)
            return backup;
        if (errno == EINVAL) {
            // The file system cannot refuse to replace within a rename: link, then unlink.
            if (::link(path.c_str(), backup.c_str()) == 0) {
                ::unlink(path.c_str());
                return backup;
            }
        }
        if (errno != EEXIST)
            return Error{failure("cannot set aside", path, files::os_error(errno).message)};
    }
    return Error{"cannot set aside " + path + ": too many earlier backups"};
}

} // namespace vantor::shell
