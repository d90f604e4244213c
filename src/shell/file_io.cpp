/*
 * Reads and writes the shell's whole files over the common file helpers, turning each failure into
 * one error text with the action, the path and the reason, as in "cannot read /x: reason".
 */
#include "shell/file_io.hpp"

#include "common/file_io.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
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
        // A missing file is an expected case and yields an empty optional; any other open failure
        // is an error.
        if (errno == ENOENT) return std::optional<std::string>{};
        return Error{failure("cannot read", path, files::os_error(errno).message)};
    }
    std::string content;
    // read_to_end returns nonzero as the errno-style code of a failed read.
    if (int error = files::read_to_end(fd.get(), content))
        return Error{failure("cannot read", path, files::os_error(error).message)};
    return std::optional<std::string>{std::move(content)};
}

Result<Unit> write_atomically(const std::string& path, std::string_view bytes) {
    // The parent directory is made first, since replace_file needs it to exist.
    auto made = files::make_directories(files::parent_directory(path));
    if (!made) return Error{failure("cannot write", path, made.error())};
    // The bytes are viewed, not copied, as unsigned bytes for replace_file.
    std::span<const std::uint8_t> raw(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                      bytes.size());
    auto written = files::replace_file(path, raw);
    if (!written) return Error{failure("cannot write", path, written.error())};
    return Unit{};
}

} // namespace vantor::shell
