#include "vt/container.hpp"

#include "common/file_io.hpp"
#include "vt/document_codec.hpp"
#include "vt/passphrase.hpp"
#include "vt/seal.hpp"

namespace vantor::vt {

namespace {

// The cipher step's view of `KEY`: the key, or why there is none.
Result<Key> usable_key() {
    if (auto ready = crypto_ready(); !ready) return Error{ready.error()};
    const auto& key = project_key();
    if (!key) return Error{key.error()};
    return key.value();
}

} // namespace

Result<Bytes> seal_document(std::string_view text) {
    auto key = usable_key();
    if (!key) return Error{key.error()};
    auto buffer = compress_document(text, seal_overhead);
    if (!buffer) return Error{buffer.error()};
    seal(buffer.value(), key.value());
    return buffer;
}

Result<std::string> open_document(Bytes bytes) {
    auto key = usable_key();
    if (!key) return Error{key.error()};
    if (auto opened = unseal(bytes, key.value()); !opened) return Error{opened.error()};
    return decompress_document(bytes);
}

// Compression and decompression run on the command's own task; reading, writing and the cipher
// run on the blocking pool.

asio::awaitable<Result<Unit>> save_vt(asio::thread_pool& blocking, std::string path,
                                      std::string data) {
    auto compressed = compress_document(data, seal_overhead);
    if (!compressed) co_return Error{compressed.error()};
    data = {};

    auto encrypt = [buffer = std::move(compressed).value()]() mutable -> Result<Bytes> {
        auto key = usable_key();
        if (!key) return Error{key.error()};
        seal(buffer, key.value());
        return std::move(buffer);
    };
    Result<Bytes> sealed = co_await on_blocking_pool(blocking, std::move(encrypt));
    if (!sealed) co_return Error{sealed.error()};

    auto write = [&path, &sealed] { return files::replace_file(path, sealed.value()); };
    Result<Unit> written = co_await on_blocking_pool(blocking, std::move(write));
    co_return written;
}

asio::awaitable<Result<std::string>> open_vt(asio::thread_pool& blocking, std::string path) {
    auto read = [&path] { return files::read_whole_file(path); };
    Result<Bytes> file = co_await on_blocking_pool(blocking, std::move(read));
    if (!file) co_return Error{file.error()};

    auto decrypt = [bytes = std::move(file).value()]() mutable -> Result<Bytes> {
        auto key = usable_key();
        if (!key) return Error{key.error()};
        if (auto opened = unseal(bytes, key.value()); !opened) return Error{opened.error()};
        return std::move(bytes);
    };
    Result<Bytes> frame = co_await on_blocking_pool(blocking, std::move(decrypt));
    if (!frame) co_return Error{frame.error()};

    co_return decompress_document(frame.value());
}

} // namespace vantor::vt
