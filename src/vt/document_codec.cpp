#include "vt/document_codec.hpp"

#include <algorithm>
#include <memory>
#include <zstd.h>

namespace vantor::vt {

namespace {

constexpr int compression_level = 3;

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

} // namespace

Result<Bytes> compress_document(std::string_view text, std::size_t spare) {
    std::unique_ptr<ZSTD_CCtx, CCtxFree> cctx(ZSTD_createCCtx());
    if (!cctx) return Error{"zstd compression context could not be created"};
    // A streaming writer does not know the length up front, so its frames carry no content
    // size; the flag keeps it that way even for input short enough to be finished in one call.
    for (auto [parameter, value] : {std::pair{ZSTD_c_compressionLevel, compression_level},
                                    std::pair{ZSTD_c_contentSizeFlag, 0}})
        if (auto rc = ZSTD_CCtx_setParameter(cctx.get(), parameter, value); ZSTD_isError(rc))
            return zstd_error(rc);

    Bytes out;
    // The bound is enough for the whole frame, so the buffer normally never grows.
    out.resize(ZSTD_compressBound(text.size()));
    out.reserve(out.size() + spare);
    ZSTD_outBuffer output{out.data(), out.size(), 0};
    ZSTD_inBuffer input{text.data(), text.size(), 0};

    while (input.pos < input.size) {
        auto rc = ZSTD_compressStream2(cctx.get(), &output, &input, ZSTD_e_continue);
        if (ZSTD_isError(rc)) return zstd_error(rc);
        if (output.pos == output.size) {
            out.resize(out.size() * 2);
            output = {out.data(), out.size(), output.pos};
        }
    }
    for (;;) {
        auto remaining = ZSTD_compressStream2(cctx.get(), &output, &input, ZSTD_e_end);
        if (ZSTD_isError(remaining)) return zstd_error(remaining);
        if (remaining == 0) break;
        out.resize(out.size() + remaining + ZSTD_CStreamOutSize());
        output = {out.data(), out.size(), output.pos};
    }
    out.resize(output.pos);
    return out;
}

Result<std::string> decompress_document(std::span<const std::uint8_t> frame) {
    std::unique_ptr<ZSTD_DCtx, DCtxFree> dctx(ZSTD_createDCtx());
    if (!dctx) return Error{"zstd decompression context could not be created"};

    std::string text;
    constexpr std::size_t min_output = 4096;
    text.resize(std::max(frame.size() * 4, min_output));
    ZSTD_inBuffer input{frame.data(), frame.size(), 0};
    ZSTD_outBuffer output{text.data(), text.size(), 0};
    for (;;) {
        auto rc = ZSTD_decompressStream(dctx.get(), &output, &input);
        if (ZSTD_isError(rc)) return zstd_error(rc);
        if (rc == 0) break; // the frame is complete and fully flushed
        if (output.pos == output.size) {
            text.resize(text.size() * 2);
            output = {text.data(), text.size(), output.pos};
        } else if (input.pos == input.size) {
            // The decoder had room to write and still wants input: the frame was cut short.
            return Error{"zstd stream did not finish"};
        }
    }
    // The decoder stops at the end of the frame; anything left over is not part of it.
    if (input.pos < input.size) return Error{"Write after end of stream"};
    text.resize(output.pos);
    if (auto invalid = utf8_error(text)) return Error{std::move(*invalid)};
    return text;
}

std::optional<std::string> utf8_error(std::string_view text) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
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
