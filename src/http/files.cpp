#include "http/files.hpp"

#include <optional>
#include <sodium.h>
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

std::string sha256_hex(const Bytes& bytes) {
    static const bool ready =
        sodium_init() >= 0; // picks the implementation once; hashing cannot fail
    (void)ready;
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, bytes.data(), bytes.size());
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned char b : digest) {
        text += hex[b >> 4];
        text += hex[b & 15];
    }
    return text;
}

} // namespace

void to_json(nlohmann::json& out, const AddedFile& added) {
    out = nlohmann::json{{"size", added.size}, {"sha256", added.sha256}};
}

asio::awaitable<Result<AddedFile>> add_file(asio::thread_pool& blocking, FileTable& table,
                                            PageFileReader read, std::string filename,
                                            std::string path) {
    // GCC 12 destroys a lambda's captures twice when the lambda is a temporary inside a
    // co_await expression (as in on_blocking_pool), so the task is a named coroutine.
    auto task = read_task(std::move(read), std::move(path));
    auto bytes = co_await asio::co_spawn(blocking, std::move(task), asio::use_awaitable);
    if (!bytes || !*bytes) co_return Error{"Error reading file"};
    AddedFile added{(**bytes).size(), sha256_hex(**bytes)};
    table.put(std::move(filename), std::make_shared<const Bytes>(std::move(**bytes)));
    co_return added;
}

} // namespace vantor::http
