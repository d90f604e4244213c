#include "vt/document_codec.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>
#include <zstd.h>

namespace vantor::vt {

namespace {

constexpr int compression_level = 3;
// The decoder's output buffer: large enough for whole zstd blocks, small enough for the cache.
constexpr std::size_t decode_piece = 1 << 20;
// Below this, starting worker threads costs more than it saves.
constexpr std::size_t parallel_threshold = 1 << 20;
// The pieces a streamed frame is handed on in: few enough calls, small enough to stay in the cache.
constexpr std::size_t output_piece = 1 << 20;

int compression_workers() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores >= 2 ? static_cast<int>(std::min(cores, 8u)) : 0;
}

struct CCtxFree {
    void operator()(ZSTD_CCtx* c) const { ZSTD_freeCCtx(c); }
};
struct DCtxFree {
    void operator()(ZSTD_DCtx* d) const { ZSTD_freeDCtx(d); }
};

Error zstd_error(std::size_t code) { return Error{ZSTD_getErrorName(code)}; }

std::string invalid_sequence(std::size_t index, std::size_t length) {
    return "invalid utf-8 sequence of " + std::to_string(length) + " bytes from index " +
           std::to_string(index);
}

std::string incomplete_sequence(std::size_t index) {
    return "incomplete utf-8 byte sequence from index " + std::to_string(index);
}

using CCtxPtr = std::unique_ptr<ZSTD_CCtx, CCtxFree>;

// A context for one frame of `size` bytes at the document's level and without a content size.
Result<CCtxPtr> compression_context(std::size_t size) {
    CCtxPtr cctx(ZSTD_createCCtx());
    if (!cctx) return Error{"zstd compression context could not be created"};
    // A streaming writer does not know the length up front, so its frames carry no content
    // size; the flag keeps it that way even for input short enough to be finished in one call.
    for (auto [parameter, value] : {std::pair{ZSTD_c_compressionLevel, compression_level},
                                    std::pair{ZSTD_c_contentSizeFlag, 0}})
        if (auto rc = ZSTD_CCtx_setParameter(cctx.get(), parameter, value); ZSTD_isError(rc))
            return zstd_error(rc);
    // A large document is compressed by zstd's worker threads, one per core: still one frame,
    // of the same format. A library built without threads refuses, and compresses on this one.
    if (size >= parallel_threshold)
        (void)ZSTD_CCtx_setParameter(cctx.get(), ZSTD_c_nbWorkers, compression_workers());
    return cctx;
}

} // namespace

Result<Unit> compress_document_to(std::string_view text,
                                  const std::function<Result<Unit>(std::span<std::uint8_t>)>& out) {
    auto cctx = compression_context(text.size());
    if (!cctx) return Error{cctx.error()};
    std::vector<std::uint8_t> piece(output_piece);
    ZSTD_inBuffer input{text.data(), text.size(), 0};
    for (;;) {
        ZSTD_outBuffer output{piece.data(), piece.size(), 0};
        auto remaining = ZSTD_compressStream2(cctx.value().get(), &output, &input, ZSTD_e_end);
        if (ZSTD_isError(remaining)) return zstd_error(remaining);
        if (output.pos > 0)
            if (auto taken = out(std::span(piece.data(), output.pos)); !taken) return taken;
        if (remaining == 0) return nullptr;
    }
}

Result<Bytes> compress_document(std::string_view text, std::size_t spare) {
    auto context = compression_context(text.size());
    if (!context) return Error{context.error()};
    ZSTD_CCtx* cctx = context.value().get();
    Bytes out;
    // The bound is enough for the whole frame, so the buffer normally never grows.
    out.resize(ZSTD_compressBound(text.size()));
    out.reserve(out.size() + spare);
    ZSTD_outBuffer output{out.data(), out.size(), 0};
    ZSTD_inBuffer input{text.data(), text.size(), 0};
    for (;;) {
        auto remaining = ZSTD_compressStream2(cctx, &output, &input, ZSTD_e_end);
        if (ZSTD_isError(remaining)) return zstd_error(remaining);
        if (remaining == 0) break;
        if (output.pos == output.size) {
            out.resize(out.size() + remaining + ZSTD_CStreamOutSize());
            output = {out.data(), out.size(), output.pos};
        }
    }
    out.resize(output.pos);
    return out;
}

Result<std::string> decompress_document(std::span<const std::uint8_t> frame, std::size_t limit) {
    std::unique_ptr<ZSTD_DCtx, DCtxFree> dctx(ZSTD_createDCtx());
    if (!dctx) return Error{"zstd decompression context could not be created"};

    // The frame does not say how long the text is. The decoder writes into a small buffer that
    // stays in the cache, and the text grows from there: growing the text itself would fill
    // every byte with zeros before the decoder overwrote it. A document is mostly pictures'
    // base64, which zstd shrinks to about three quarters: twice the frame is a fair first guess.
    std::string text;
    text.reserve(std::min(frame.size() * 2, limit));
    std::unique_ptr<char[]> piece(new char[decode_piece]);
    ZSTD_inBuffer input{frame.data(), frame.size(), 0};
    for (;;) {
        ZSTD_outBuffer output{piece.get(), decode_piece, 0};
        auto rc = ZSTD_decompressStream(dctx.get(), &output, &input);
        if (ZSTD_isError(rc)) return zstd_error(rc);
        if (output.pos > limit - text.size()) return Error{"Project file is too large"};
        // Grown by doubling, but never past the limit: the last step must not ask for twice it.
        if (text.size() + output.pos > text.capacity())
            text.reserve(std::min(std::max(text.capacity() * 2, text.size() + output.pos), limit));
        text.append(piece.get(), output.pos);
        if (rc == 0) break; // the frame is complete and fully flushed
        if (output.pos < output.size && input.pos == input.size) {
            // The decoder had room to write and still wants input: the frame was cut short.
            return Error{"zstd stream did not finish"};
        }
    }
    // The decoder stops at the end of the frame; anything left over is not part of it.
    if (input.pos < input.size) return Error{"Write after end of stream"};
    if (auto invalid = utf8_error(text)) return Error{std::move(*invalid)};
    return text;
}

std::optional<std::string> utf8_error(std::string_view text) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            // A document is nearly all ASCII: skip it eight bytes at a time.
            constexpr std::uint64_t high_bits = 0x8080808080808080ull;
            for (std::uint64_t word; i + sizeof word <= n; i += sizeof word) {
                std::memcpy(&word, text.data() + i, sizeof word);
                if (word & high_bits) break;
            }
            while (i < n && static_cast<unsigned char>(text[i]) < 0x80) ++i;
            continue;
        }
        // Well-formed sequences (Unicode table 3-7): the second byte's range depends on the lead
        // byte, which excludes overlong forms, surrogates and code points above U+10FFFF.
        std::size_t width = 0;
        unsigned char second_low = 0x80, second_high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            width = 2;
        } else if (lead == 0xE0) {
            width = 3, second_low = 0xA0;
        } else if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) {
            width = 3;
        } else if (lead == 0xED) {
            width = 3, second_high = 0x9F;
        } else if (lead == 0xF0) {
            width = 4, second_low = 0x90;
        } else if (lead >= 0xF1 && lead <= 0xF3) {
            width = 4;
        } else if (lead == 0xF4) {
            width = 4, second_high = 0x8F;
        } else {
            return invalid_sequence(i, 1);
        }
        for (std::size_t k = 1; k < width; ++k) {
            if (i + k >= n) return incomplete_sequence(i);
            const auto byte = static_cast<unsigned char>(text[i + k]);
            const unsigned char low = k == 1 ? second_low : 0x80;
            const unsigned char high = k == 1 ? second_high : 0xBF;
            if (byte < low || byte > high) return invalid_sequence(i, k);
        }
        i += width;
    }
    return std::nullopt;
}

} // namespace vantor::vt
