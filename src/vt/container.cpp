#include "vt/container.hpp"

#include "vt/document_codec.hpp"
#include "vt/file_io.hpp"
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

asio::awaitable<Result<Unit>> save_vt(asio::thread_pool& blocking, std::string path,
                                      std::string data) {
    auto frame = compress_document(data, seal_overhead);
    if (!frame) co_return Error{frame.error()};
    data = {};

    auto sealed = co_await on_blocking_pool(
        blocking, [frame = std::move(frame).value()]() mutable -> Result<Bytes> {
            auto key = usable_key();
            if (!key) return Error{key.error()};
            seal(frame, key.value());
            return std::move(frame);
        });
    if (!sealed) co_return Error{sealed.error()};

    co_return co_await on_blocking_pool(blocking, [&path, &sealed] {
        return replace_file(path, sealed.value());
    });
}

asio::awaitable<Result<std::string>> open_vt(asio::thread_pool& blocking, std::string path) {
    auto file = co_await on_blocking_pool(blocking, [&path] { return read_whole_file(path); });
    if (!file) co_return Error{file.error()};

    auto frame = co_await on_blocking_pool(
        blocking, [bytes = std::move(file).value()]() mutable -> Result<Bytes> {
            auto key = usable_key();
            if (!key) return Error{key.error()};
            if (auto opened = unseal(bytes, key.value()); !opened) return Error{opened.error()};
            return std::move(bytes);
        });
    if (!frame) co_return Error{frame.error()};

    co_return decompress_document(frame.value());
}

} // namespace vantor::vt
