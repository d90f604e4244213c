// The project file: the document's JSON text, zstd-compressed, then sealed with
// ChaCha20-Poly1305 (IETF) as ciphertext | 16-byte tag | 12-byte nonce.
#pragma once

#include "common/result.hpp"
#include "common/runtime.hpp"

#include <optional>
#include <string>

namespace vantor::vt {

// Writes `data` to `path` as a project file. File I/O and encryption run on `blocking`.
asio::awaitable<Result<Unit>> save_vt(asio::thread_pool& blocking, std::string path,
                                      std::string data);

// Reads the project file at `path` and answers the document's JSON text.
asio::awaitable<Result<std::string>> open_vt(asio::thread_pool& blocking, std::string path);

// Checks the pass-phrase setting at start-up; the text to print on standard error when the
// configured phrase cannot be used, nothing when it can.
std::optional<std::string> check_passphrase_setting();

} // namespace vantor::vt
