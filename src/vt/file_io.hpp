// Whole-file reads and crash-safe whole-file replacement, reporting the operating system's error
// texts ("No such file or directory" and the like).
#pragma once

#include "common/result.hpp"
#include "vt/document_codec.hpp"

#include <span>
#include <string>

namespace vantor::vt {

// Reads all of the file at `path`.
Result<Bytes> read_whole_file(const std::string& path);

// Replaces the content of the file at `path` with `bytes` so that a failed or interrupted save
// never damages the previous content: the bytes go to a temporary file beside the target
// (".<name>.vantor-save-XXXXXX"), which is flushed and renamed over it. A symbolic link is
// replaced where it points; the target keeps its permission bits. Where the directory is not
// writable but the file is, the file is rewritten in place.
Result<Unit> replace_file(const std::string& path, std::span<const std::uint8_t> bytes);

} // namespace vantor::vt
