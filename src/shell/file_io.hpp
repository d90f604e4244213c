// The shell's own files (the key-value stores, the persisted scope): whole-file reads,
// crash-safe replacement and setting a damaged file aside (`files::set_aside`).
#pragma once

#include "common/file_io.hpp"
#include "common/result.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace vantor::shell {

// The whole file, or nothing when it does not exist.
Result<std::optional<std::string>> read_if_exists(const std::string& path);

// Replaces `path` with `bytes` so that a crash leaves either the old or the new content.
// Creates the directory (and its parents) when missing.
Result<Unit> write_atomically(const std::string& path, std::string_view bytes);

using files::set_aside;

} // namespace vantor::shell
