// The bulk endpoint's body, however it is cut into pieces on arrival, and its replies.
#include "common/answer.hpp"
#include "shell/bulk_request.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantor::shell {
namespace {

using nlohmann::json;

json args_of(const std::string& body, std::size_t piece) {
    BulkBody bulk(body.size());
    for (std::size_t at = 0; at < body.size(); at += piece)
        bulk.append(std::string_view(body).substr(at, piece));
    return std::move(bulk).take_args();
}

TEST(BulkBody, ArgumentsAreTheSameWhereverTheBodyIsCut) {
    const struct {
        std::string body;
        json args;
    } cases[] = {
        {"{\"args\":{\"path\":\"/p.vt\"},\"bulkKey\":\"data\"}\n{\"a\":\n1}",
         {{"path", "/p.vt"}, {"data", "{\"a\":\n1}"}}},
        // The bulk part may be empty, and it replaces an argument of the same name.
        {"{\"args\":{\"data\":\"x\"},\"bulkKey\":\"data\"}\n", {{"data", ""}}},
        // Without a line after the head, or without a bulkKey, the head's arguments alone.
        {"{\"args\":{\"n\":1},\"bulkKey\":\"data\"}", {{"n", 1}}},
        {"{\"args\":{\"n\":1}}\nrest", {{"n", 1}}},
        // A head that is not an object, or whose args are not one, gives no arguments.
        {"[1,2]\nrest", json::object()},
        {"{\"args\":[1],\"bulkKey\":\"data\"}\nrest", {{"data", "rest"}}},
        {"not json\nrest", json::object()},
        {"", json::object()},
    };
    for (const auto& c : cases)
        for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 20})
            EXPECT_EQ(args_of(c.body, piece), c.args) << c.body << " in pieces of " << piece;
}

TEST(BulkReply, SaysHowItsBodyReads) {
    auto text = [](const BulkReply& reply) {
        if (auto* s = std::get_if<std::string>(&reply.body)) return *s;
        const auto& bytes = std::get<std::vector<std::uint8_t>>(reply.body);
        return std::string(bytes.begin(), bytes.end());
    };
    const struct {
        Result<json> answer;
        unsigned status;
        std::string type;
        std::string body;
    } cases[] = {
        {json("raw \"text\""), 200, "text/plain; charset=utf-8", "raw \"text\""},
        {bytes_answer({0x00, 0xff}), 200, "application/octet-stream", std::string("\0\xff", 2)},
        {json_text_answer(R"({"port":1,"local_addrs":[]})"), 200, "application/json",
         R"({"port":1,"local_addrs":[]})"},
        {json{{"b", 1}, {"a", nullptr}}, 200, "application/json", R"({"a":null,"b":1})"},
        {Error{"Permission denied"}, 422, "text/plain; charset=utf-8", "Permission denied"},
    };
    for (const auto& c : cases) {
        BulkReply reply = bulk_reply(c.answer);
        EXPECT_EQ(reply.status, c.status) << c.body;
        EXPECT_EQ(reply.content_type, c.type) << c.body;
        EXPECT_EQ(text(reply), c.body);
    }
}

} // namespace
} // namespace vantor::shell
