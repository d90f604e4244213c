// The project file: the document's JSON text, zstd-compressed, then sealed with
// ChaCha20-Poly1305 (IETF) as ciphertext | 16-byte tag | 12-byte nonce.
#pragma once

#include "common/result.hpp"
#include "common/runtime.hpp"
#include "vt/document_codec.hpp"

#include <string>

namespace vantor::vt {

// Writes `data` to `path` as a project file. File I/O and encryption run on `blocking`.
asio::awaitable<Result<Unit>> save_vt(asio::thread_pool& blocking, std::string path,
                                      std::string data);

// Reads the project file at `path` and answers the document's JSON text.
asio::awaitable<Result<std::string>> open_vt(asio::thread_pool& blocking, std::string path);

// The bytes of a project file holding `text`, sealed under `KEY`: the same form `save_vt` writes,
// for other files kept like project files. Blocks for the compression and the cipher.
Result<Bytes> seal_document(std::string_view text);

// The text inside bytes of that form; fails when they were not sealed under `KEY` or are damaged.
Result<std::string> open_document(Bytes bytes);

} // namespace vantor::vt
