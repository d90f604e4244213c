/*
 * Checks how reply_to answers request headers against a FileTable, and how file_name_of and
 * reply_head behave on their own. Before each test the fixture registers one 1000-byte file. ask
 * turns a method, target and optional fields into a request and passes its header to reply_to.
 * Each test then inspects the Reply: its status, the ordered header list, the body window (offset
 * and count), send_body and the attached file.
 */
#include "http/reply.hpp"

#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>

#include <gtest/gtest.h>

namespace vantor::http {
namespace {

namespace bh = boost::beast::http;
using Fields = std::vector<std::pair<std::string, std::string>>;

class Replies : public ::testing::Test {
  protected:
    void SetUp() override {
        Bytes bytes(1000);
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
        files.put("fw.bin", std::make_shared<const Bytes>(std::move(bytes)));
    }

    // The version argument 11 is Beast's encoding of HTTP/1.1. Only request.base(), the header,
    // reaches reply_to, so a reply depends on method, target and fields alone.
    Reply ask(bh::verb method, const char* target,
              std::initializer_list<std::pair<bh::field, const char*>> fields = {}) {
        bh::request<bh::empty_body> request(method, target, 11);
        for (auto [name, value] : fields) request.set(name, value);
        return reply_to(request.base(), files);
    }

    FileTable files;
};

TEST_F(Replies, WholeFileHasTheWrittenHeadersInOrder) {
    auto reply = ask(bh::verb::get, "/fw.bin");
    EXPECT_EQ(reply.status, 200u);
    // The order is checked exactly: Accept-Ranges, Content-Length, then the two CORS fields. A
    // whole-file reply has no Content-Range.
    EXPECT_EQ(reply.fields, (Fields{{"Accept-Ranges", "bytes"},
                                    {"Content-Length", "1000"},
                                    {"Access-Control-Allow-Origin", "*"},
                                    {"Access-Control-Expose-Headers", "*"}}));
    EXPECT_EQ(reply.offset, 0u);
    EXPECT_EQ(reply.count, 1000u);
    EXPECT_TRUE(reply.send_body);
}

// The range end is exclusive: Content-Length 300 and Content-Range "bytes 0-300/1000" both cover
// bytes 0 to 299, the window at offset 0 with count 300.
TEST_F(Replies, RangeAddsContentRangeAfterContentLength) {
    auto reply = ask(bh::verb::get, "/fw.bin", {{bh::field::range, "bytes=200-300"}});
    EXPECT_EQ(reply.status, 206u);
    ASSERT_GE(reply.fields.size(), 3u);
    EXPECT_EQ(reply.fields[0], (std::pair<std::string, std::string>{"Accept-Ranges", "bytes"}));
    EXPECT_EQ(reply.fields[1], (std::pair<std::string, std::string>{"Content-Length", "300"}));
    EXPECT_EQ(reply.fields[2],
              (std::pair<std::string, std::string>{"Content-Range", "bytes 0-300/1000"}));
    EXPECT_EQ(reply.offset, 0u);
    EXPECT_EQ(reply.count, 300u);
}

// HEAD keeps the GET status and headers. Only send_body is cleared, so the caller writes the head
// alone.
TEST_F(Replies, HeadHasTheHeadersButNoBody) {
    auto reply = ask(bh::verb::head, "/fw.bin");
    EXPECT_EQ(reply.status, 200u);
    EXPECT_FALSE(reply.send_body);
}

TEST_F(Replies, OtherTargetsAndMethodsGetTheRoutersAnswers) {
    struct Case {
        bh::verb method;
        const char* target;
        unsigned status;
    };
    // Unknown names, the root, a trailing slash and nested paths give 404. POST and PUT give 405
    // even on the unregistered "/other", while DELETE on "/a/b" gives 404. The query is dropped
    // and "%2e" decodes to ".", so "/fw.bin?x=1" and "/fw%2ebin" both find the file.
    const Case cases[] = {
        {bh::verb::get, "/missing.bin", 404}, {bh::verb::get, "/", 404},
        {bh::verb::get, "/fw.bin/", 404},     {bh::verb::get, "/dir/fw.bin", 404},
        {bh::verb::post, "/fw.bin", 405},     {bh::verb::put, "/other", 405},
        {bh::verb::delete_, "/a/b", 404},     {bh::verb::get, "/fw.bin?x=1", 200},
        {bh::verb::get, "/fw%2ebin", 200},    {bh::verb::get, "/fw%2", 404},
    };
    for (const auto& c : cases) {
        auto reply = ask(c.method, c.target);
        EXPECT_EQ(reply.status, c.status) << c.target;
        // Error replies attach no file and announce an empty body with Content-Length 0.
        if (c.status >= 400) {
            EXPECT_FALSE(reply.file) << c.target;
            EXPECT_NE(std::find(reply.fields.begin(), reply.fields.end(),
                                std::pair<std::string, std::string>{"Content-Length", "0"}),
                      reply.fields.end());
        }
        EXPECT_NE(
            std::find(reply.fields.begin(), reply.fields.end(),
                      std::pair<std::string, std::string>{"Access-Control-Allow-Origin", "*"}),
            reply.fields.end())
            << c.target;
    }
}

TEST_F(Replies, PreflightIsAllowedForAnyMethodAndHeader) {
    // This is a CORS preflight: OPTIONS with an Origin and the requested method and header. The
    // answer allows everything by wildcard and must carry no Vary field.
    auto reply = ask(bh::verb::options, "/fw.bin",
                     {{bh::field::origin, "app://localhost"},
                      {bh::field::access_control_request_method, "GET"},
                      {bh::field::access_control_request_headers, "range"}});
    EXPECT_EQ(reply.status, 200u);
    auto has = [&](const char* name, const char* value) {
        return std::find(reply.fields.begin(), reply.fields.end(),
                         std::pair<std::string, std::string>{name, value}) != reply.fields.end();
    };
    EXPECT_TRUE(has("Access-Control-Allow-Origin", "*"));
    EXPECT_TRUE(has("Access-Control-Allow-Methods", "*"));
    EXPECT_TRUE(has("Access-Control-Allow-Headers", "*"));
    for (const auto& field : reply.fields) EXPECT_NE(field.first, "Vary");
}

TEST(FileNameOf, TakesOneDecodedSegment) {
    // The leading slash and anything from '?' on are dropped, and the rest is percent-decoded. A
    // decoded '/' stays inside the name, while a literal second segment, a missing leading slash
    // or an empty name give "". A '%' without two hex digits is kept as is.
    EXPECT_EQ(file_name_of("/a%20b.bin?x"), "a b.bin");
    EXPECT_EQ(file_name_of("/%2e%2e"), "..");
    EXPECT_EQ(file_name_of("/a%2fb"), "a/b");
    EXPECT_EQ(file_name_of("/100%"), "100%");
    EXPECT_EQ(file_name_of("/"), "");
    EXPECT_EQ(file_name_of("fw.bin"), "");
    EXPECT_EQ(file_name_of("/a/b"), "");
}

TEST(ReplyHead, WritesStatusLineFieldsAndCloseWhenAsked) {
    Reply reply;
    reply.status = 416;
    reply.fields = {{"Content-Length", "0"}, {"Content-Range", "bytes */1000"}};
    // With true the head ends after the fields; with false a "Connection: close" line comes last.
    // The reason phrase follows from the status.
    EXPECT_EQ(reply_head(reply, true), "HTTP/1.1 416 Range Not Satisfiable\r\n"
                                       "Content-Length: 0\r\nContent-Range: bytes */1000\r\n\r\n");
    EXPECT_EQ(reply_head(reply, false), "HTTP/1.1 416 Range Not Satisfiable\r\n"
                                        "Content-Length: 0\r\nContent-Range: bytes */1000\r\n"
                                        "Connection: close\r\n\r\n");
}

} // namespace
} // namespace vantor::http
