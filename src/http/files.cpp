#include "http/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <optional>

namespace vantor::http {

namespace {

// Closes a descriptor when it goes out of scope.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

std::optional<Bytes> read_whole_file(const std::string& path) {
    Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0)
        return std::nullopt;
    struct stat info {};
    Bytes bytes;
    if (::fstat(file.fd, &info) == 0 && info.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    // Read to the end rather than trust the size: files of /proc report 0, and a file may grow.
    std::uint8_t chunk[64 * 1024];
    for (;;) {
        ssize_t n = ::read(file.fd, chunk, sizeof chunk);
        if (n == 0)
            return bytes;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt; // a directory fails here
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
}

// co_spawn needs a default-constructible value, hence the outer optional.
asio::awaitable<std::optional<std::optional<Bytes>>> read_task(std::string path) {
    co_return read_whole_file(path);
}

} // namespace

asio::awaitable<Result<Unit>> add_file(asio::thread_pool& blocking, FileTable& table,
                                       std::string filename, std::string path) {
    // GCC 12 destroys a lambda's captures twice when the lambda is a temporary inside a
    // co_await expression (as in on_blocking_pool), so the task is a named coroutine.
    auto task = read_task(std::move(path));
    auto bytes = co_await asio::co_spawn(blocking, std::move(task), asio::use_awaitable);
    if (!bytes || !*bytes)
        co_return Error{"Error reading file"};
    table.put(std::move(filename), std::make_shared<const Bytes>(std::move(**bytes)));
    co_return nullptr;
}

} // namespace vantor::http
