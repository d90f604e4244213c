// The plaintext of a project file: one zstd frame holding the document's UTF-8 JSON text. Pure
// in-memory steps, free of files, keys and GTK, so that a fuzzer can drive them directly.
#pragma once

#include "common/result.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantor::vt {

using Bytes = std::vector<std::uint8_t>;

// Compresses `text` into one zstd frame at level 3 without a content size (a large text on zstd's
// worker threads, one per core). `spare` extra bytes of
// capacity are reserved after the frame so that the sealing step can append without copying.
Result<Bytes> compress_document(std::string_view text, std::size_t spare = 0);

// The longest document text a project file may hold. A few kilobytes of frame can stand for
// gigabytes of text, so the decoder stops at this many bytes instead of taking all memory.
inline constexpr std::size_t max_document_text = std::size_t{1} << 30;

// The same frame, handed to `out` piece by piece as the workers finish it, so that the caller can
// encrypt and write while the rest is still being compressed. A failure of `out` stops it.
Result<Unit> compress_document_to(std::string_view text,
                                  const std::function<Result<Unit>(std::span<std::uint8_t>)>& out);

// Decodes exactly one zstd frame and checks that its content is UTF-8: the open path's step after
// authentication. Fails with the compression library's text, "zstd stream did not finish",
// "Write after end of stream", "Project file is too large" (more than `limit` bytes of text,
// found while decoding) or the UTF-8 error.
Result<std::string> decompress_document(std::span<const std::uint8_t> frame,
                                        std::size_t limit = max_document_text);

// The position of the first invalid UTF-8 sequence in `text`, as an error text; nothing when the
// whole text is valid.
std::optional<std::string> utf8_error(std::string_view text);

} // namespace vantor::vt
