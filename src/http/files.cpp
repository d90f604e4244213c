#include "http/files.hpp"

#include <optional>
#include <utility>

namespace vantor::http {

namespace {

// co_spawn needs a default-constructible value, hence the outer optional.
asio::awaitable<std::optional<std::optional<Bytes>>> read_task(PageFileReader read,
                                                               std::string path) {
    auto bytes = read(path); // a directory, or a path outside the page's reach, fails here
    if (!bytes) co_return std::optional<Bytes>{};
    co_return std::optional<Bytes>{std::move(bytes).value()};
}

} // namespace

asio::awaitable<Result<Unit>> add_file(asio::thread_pool& blocking, FileTable& table,
                                       PageFileReader read, std::string filename,
                                       std::string path) {
    // GCC 12 destroys a lambda's captures twice when the lambda is a temporary inside a
    // co_await expression (as in on_blocking_pool), so the task is a named coroutine.
    auto task = read_task(std::move(read), std::move(path));
    auto bytes = co_await asio::co_spawn(blocking, std::move(task), asio::use_awaitable);
    if (!bytes || !*bytes) co_return Error{"Error reading file"};
    table.put(std::move(filename), std::make_shared<const Bytes>(std::move(**bytes)));
    co_return nullptr;
}

} // namespace vantor::http
