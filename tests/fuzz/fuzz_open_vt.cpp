// Drives the decoding step of opening a project file (what follows a successful authentication).
// The first byte picks the shape of the plaintext, so that the fuzzer reaches the decoder's own
// paths even though the zstd library itself is not instrumented:
//   0: the bytes as they are;
//   1: the bytes compressed into a frame: must decode to themselves, or fail the UTF-8 check
//      with the text that check gives;
//   2: such a frame cut short: must fail;
//   3: such a frame followed by bytes: must fail with "Write after end of stream".
#include "vt/document_codec.hpp"

#include <cstdlib>
#include <string_view>
#include <zstd.h>

namespace {

using vantor::vt::Bytes;

void require(bool condition) {
    if (!condition) std::abort();
}

// One frame of `text`, with or without a checksum and a content size (the reader must accept
// either). One context serves every run: a fresh one per run would dominate the fuzzer's time.
Bytes frame_of(std::string_view text, std::size_t knob) {
    static ZSTD_CCtx* const cctx = ZSTD_createCCtx();
    ZSTD_CCtx_reset(cctx, ZSTD_reset_session_and_parameters);
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, 3);
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, static_cast<int>(knob & 1));
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_contentSizeFlag, static_cast<int>((knob >> 1) & 1));
    Bytes frame(ZSTD_compressBound(text.size()));
    const std::size_t n =
        ZSTD_compress2(cctx, frame.data(), frame.size(), text.data(), text.size());
    require(!ZSTD_isError(n));
    frame.resize(n);
    return frame;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantor::vt;
    if (size == 0) return 0;
    const unsigned shape = data[0] % 4;
    std::span<const std::uint8_t> rest(data + 1, size - 1);

    if (shape == 0) {
        auto text = decompress_document(rest);
        require(text ? !utf8_error(text.value()) : !text.error().empty());
        return 0;
    }

    // The other shapes take the frame's options, a length or a tail from the first remaining byte.
    const std::size_t knob = rest.empty() ? 0 : rest[0];
    if (!rest.empty()) rest = rest.subspan(1);
    const std::string_view text(reinterpret_cast<const char*>(rest.data()), rest.size());
    Bytes frame = frame_of(text, knob);

    if (shape == 1) {
        auto decoded = decompress_document(frame);
        if (auto invalid = utf8_error(text))
            require(!decoded && decoded.error() == *invalid);
        else
            require(decoded && decoded.value() == text);
    } else if (shape == 2) {
        frame.resize(knob % frame.size());
        require(!decompress_document(frame));
    } else {
        frame.insert(frame.end(), knob % 8 + 1, static_cast<std::uint8_t>(knob));
        auto decoded = decompress_document(frame);
        require(!decoded && decoded.error() == "Write after end of stream");
    }
    return 0;
}
