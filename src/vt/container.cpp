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

// Saving is one pipeline on the blocking pool: zstd's workers compress while this thread encrypts
// and writes each finished piece, so the file is nearly written when the last piece is made, and
// no second copy of the document or of the compressed frame is ever made. Opening reads the file,
// authenticates it, decrypts it on several cores and decodes it, in one job on the blocking pool.

asio::awaitable<Result<Unit>> save_vt(asio::thread_pool& blocking, std::string path,
                                      std::string data) {
    auto save = [path = std::move(path), data = std::move(data)]() -> Result<Unit> {
        auto key = usable_key();
        if (!key) return Error{key.error()};
        return files::replace_file_streamed(path, [&](const files::ByteSink& sink) -> Result<Unit> {
            SealStream sealer(key.value());
            auto framed = compress_document_to(data, [&](std::span<std::uint8_t> piece) {
                sealer.encrypt(piece);
                return sink(piece);
            });
            if (!framed) return framed;
            return sink(sealer.finish());
        });
    };
    co_return co_await on_blocking_pool(blocking, std::move(save));
}

asio::awaitable<Result<std::string>> open_vt(asio::thread_pool& blocking, std::string path) {
    auto open = [path = std::move(path)]() -> Result<std::string> {
        auto file = files::read_whole_file(path);
        if (!file) return Error{file.error()};
        auto key = usable_key();
        if (!key) return Error{key.error()};
        if (auto opened = unseal(file.value(), key.value()); !opened) return Error{opened.error()};
        return decompress_document(file.value());
    };
    co_return co_await on_blocking_pool(blocking, std::move(open));
}

} // namespace vantor::vt
