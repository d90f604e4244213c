// The plaintext layer: one zstd frame of UTF-8 text.
#include "support/support.hpp"
#include "vt/document_codec.hpp"

#include <gtest/gtest.h>
#include <zstd.h>

namespace vantor::vt {
namespace {

// Shorthand for a compression the tests expect to succeed, used to build both valid frames and
// damaged ones.
Bytes frame_of(std::string_view text) { return compress_document(text).value(); }

TEST(DocumentCodec, WritesAStreamedFrameWithoutContentSizeOrChecksum) {
    // Covers the empty text, a small JSON document and a 300000-byte run, larger than one 128 KiB
    // zstd block.
    for (std::string text :
         {std::string(), std::string("{\"floors\":[]}"), std::string(300000, 'a')}) {
        Bytes frame = frame_of(text);
        // The frame must reach past the 4-byte magic number so that frame[4], the header
        // descriptor, exists.
        ASSERT_GT(frame.size(), 5u);
        // An unknown content size shows the frame was written as a stream, which records no total
        // length.
        EXPECT_EQ(ZSTD_getFrameContentSize(frame.data(), frame.size()), ZSTD_CONTENTSIZE_UNKNOWN);
        EXPECT_EQ(frame[4] & 0x04, 0) << "content checksum flag of the frame header descriptor";
        // The buffer holds one frame and nothing after it.
        EXPECT_EQ(ZSTD_findFrameCompressedSize(frame.data(), frame.size()), frame.size());
        EXPECT_EQ(decompress_document(frame).value(), text);
    }
}

TEST(DocumentCodec, ReservesRoomForTheSeal) {
    // The second argument asks for that many spare bytes of capacity after the frame; 28 is the
    // tag plus nonce that sealing appends, so sealing in place has room.
    Bytes frame = compress_document("{}", 28).value();
    EXPECT_GE(frame.capacity(), frame.size() + 28);
}

TEST(DocumentCodec, AcceptsAFrameWithContentSizeAndChecksum) {
    std::string text = "楼层 — Floor 1 — 🛰";
    // Builds a frame the one-shot way, with content size and checksum recorded, to show the
    // decoder accepts more than the streamed shape compress_document writes.
    std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> cctx(ZSTD_createCCtx(), ZSTD_freeCCtx);
    ZSTD_CCtx_setParameter(cctx.get(), ZSTD_c_checksumFlag, 1);
    Bytes frame(ZSTD_compressBound(text.size()));
    frame.resize(ZSTD_compress2(cctx.get(), frame.data(), frame.size(), text.data(), text.size()));
    EXPECT_EQ(ZSTD_getFrameContentSize(frame.data(), frame.size()), text.size());
    EXPECT_EQ(decompress_document(frame).value(), text);
}

TEST(DocumentCodec, GrowsTheOutputForHighlyCompressibleText) {
    // Twenty million equal bytes make a tiny frame, so the output must grow far beyond any size
    // guessed from the input.
    std::string text(20'000'000, 'x');
    EXPECT_EQ(decompress_document(frame_of(text)).value(), text);
}

TEST(DocumentCodec, StopsAtTheTextLimitWhileDecoding) {
    // 393216 bytes, three times 128 KiB.
    constexpr std::size_t limit = 3 * 128 * 1024;
    struct Case {
        std::uint64_t size;
        bool fits;
    };
    // Exactly the limit decodes and one byte over fails; a frame claiming 4 GiB fails with the
    // same message, so the check applies while decoding, whatever size the frame declares.
    for (auto [size, fits] :
         {Case{limit, true}, Case{limit + 1, false}, Case{std::uint64_t{4} << 30, false}}) {
        // Its decoded text is size copies of 'a', as the fitting case checks.
        auto decoded = decompress_document(test::run_length_frame(size, 'a'), limit);
        if (fits) {
            ASSERT_TRUE(decoded.ok()) << decoded.error();
            EXPECT_EQ(decoded.value(), std::string(limit, 'a'));
        } else {
            ASSERT_FALSE(decoded.ok()) << size;
            EXPECT_EQ(decoded.error(), "Project file is too large");
        }
    }
    // The default limit is 1 GiB.
    EXPECT_EQ(max_document_text, std::size_t{1} << 30);
}

// One malformed input. PrintTo makes gtest print the case name instead of the raw bytes.
struct BadFrame {
    std::string name;
    Bytes frame;
    std::string error;
    friend void PrintTo(const BadFrame& c, std::ostream* os) { *os << c.name; }
};

class DecodeFailure : public testing::TestWithParam<BadFrame> {};

TEST_P(DecodeFailure, NamesTheStepThatFailed) {
    auto decoded = decompress_document(GetParam().frame);
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error(), GetParam().error);
}

// Drops the last drop bytes; drop must not exceed b.size().
Bytes cut(Bytes b, std::size_t drop) { return Bytes(b.begin(), b.end() - static_cast<long>(drop)); }
Bytes joined(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each error text names the stage that refused the input. Too few bytes, whether empty, header
// only or one byte short, means the stream did not finish. Any byte after the frame is a write
// after the end, and a foreign header is an unknown descriptor. Bad decoded text reports the UTF-8
// position.
INSTANTIATE_TEST_SUITE_P(
    Frames, DecodeFailure,
    testing::Values(
        BadFrame{"Empty", {}, "zstd stream did not finish"},
        BadFrame{"HeaderOnly", cut(frame_of("{\"a\":1}"), 6), "zstd stream did not finish"},
        BadFrame{"LastByteMissing", cut(frame_of(std::string(5000, 'q')), 1),
                 "zstd stream did not finish"},
        BadFrame{"TrailingByte", joined(frame_of("{}"), {0}), "Write after end of stream"},
        BadFrame{"SecondFrame", joined(frame_of("{}"), frame_of("{}")),
                 "Write after end of stream"},
        BadFrame{"NotZstd", Bytes{'{', '}', 0, 0, 0, 0, 0, 0}, "Unknown frame descriptor"},
        BadFrame{"LatinOneText", frame_of("caf\xe9"),
                 "incomplete utf-8 byte sequence from index 3"},
        BadFrame{"BrokenUtf8Middle",
                 frame_of("ab\xff"
                          "cd"),
                 "invalid utf-8 sequence of 1 bytes from index 2"}),
    [](const auto& info) { return info.param.name; });

struct Utf8Case {
    std::string name, text, error; // empty error: valid
    friend void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }
};

class Utf8Check : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Check, GivesThePositionOfTheFirstInvalidSequence) {
    auto error = utf8_error(GetParam().text);
    // value_or maps the absence of an error to "", which is what the valid cases expect.
    EXPECT_EQ(error.value_or(""), GetParam().error);
}

// A message gives the index where the bad sequence starts and how many bytes were taken before it
// failed. "\xe4\xb8\x41" reports 2 bytes because its third byte is no continuation byte. Overlong
// forms, surrogates and code points above U+10FFFF fail on their first byte, and a sequence cut
// off by the end of the text is reported as incomplete.
INSTANTIATE_TEST_SUITE_P(
    Sequences, Utf8Check,
    testing::Values(
        Utf8Case{"Ascii", "{\"name\":\"Floor 1\"}", ""},
        Utf8Case{"AllWidths",
                 "\x7f \xc2\x80 \xe0\xa0\x80 \xef\xbf\xbf \xf0\x90\x80\x80 \xf4\x8f\xbf\xbf", ""},
        Utf8Case{"Cjk", "一楼平面图", ""},
        Utf8Case{"StrayContinuation", "a\x80", "invalid utf-8 sequence of 1 bytes from index 1"},
        Utf8Case{"OverlongTwoBytes", "\xc0\xaf", "invalid utf-8 sequence of 1 bytes from index 0"},
        Utf8Case{"OverlongThreeBytes", "xx\xe0\x80\xaf",
                 "invalid utf-8 sequence of 1 bytes from index 2"},
        Utf8Case{"Surrogate", "\xed\xa0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
        Utf8Case{"AboveUnicode", "\xf4\x90\x80\x80",
                 "invalid utf-8 sequence of 1 bytes from index 0"},
        Utf8Case{"BadThirdByte", "\xe4\xb8\x41", "invalid utf-8 sequence of 2 bytes from index 0"},
        Utf8Case{"BadFourthByte", "ok\xf0\x9f\x98\x41",
                 "invalid utf-8 sequence of 3 bytes from index 2"},
        Utf8Case{"CutAtEnd", "\xe4\xb8\x80\xe4\xb8", "incomplete utf-8 byte sequence from index 3"},
        Utf8Case{"NulIsValid", std::string("a\0b", 3), ""},
        // Long ASCII runs are skipped in words: a bad byte inside, at or after a word boundary.
        Utf8Case{"StrayInsideAsciiRun", std::string(13, 'a') + "\x80" + std::string(9, 'b'),
                 "invalid utf-8 sequence of 1 bytes from index 13"},
        Utf8Case{"BadLeadOnWordBoundary", std::string(16, 'a') + "\xff",
                 "invalid utf-8 sequence of 1 bytes from index 16"},
        Utf8Case{"CutAfterAsciiRun", "\xc3\xa9" + std::string(20, 'c') + "\xe4\xb8",
                 "incomplete utf-8 byte sequence from index 22"}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace vantor::vt
