/*
 * Fetches a firmware image from ":port/name" on the host that sent the command, over one TCP
 * connection. It asks for successive Range chunks until the total from Content-Range is reached,
 * or it takes the whole image from a plain 200 reply. Each chunk is checked against where the
 * image ends and against the total already seen, and progress is reported by tenths. Failures come
 * back as a Download holding only an error message, because every asynchronous call routes its
 * error into `ec` rather than throwing.
 */
#include "firmware.hpp"

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/vector_body.hpp>
#include <boost/beast/http/write.hpp>

#include <charconv>

namespace devsim {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bh = beast::http;
using asio::ip::tcp;
using boost::system::error_code;

// 64 MiB (64 << 20 = 67,108,864 bytes), used both as the parser's body limit and as the largest
// total a Content-Range may announce.
constexpr std::uint64_t largest_image = 64u << 20;

// The port to connect to and the request target, which keeps the leading slash.
struct Location {
    std::uint16_t port = 0;
    std::string target;
};

// ":8080/fw.bin" gives port 8080 and target "/fw.bin". The text is rejected when it lacks the
// leading colon or a slash, when the slash directly follows the colon (empty port), or when the
// slash is last (empty name).
std::optional<Location> parse_location(const std::string& text) {
    if (text.size() < 3 || text[0] != ':') return std::nullopt;
    auto slash = text.find('/');
    if (slash == std::string::npos || slash == 1 || slash + 1 == text.size()) return std::nullopt;
    unsigned port = 0;
    // from_chars must stop exactly at the slash, so ":80x/a" fails, and an unsigned parse refuses
    // a sign.
    auto [end, err] = std::from_chars(text.data() + 1, text.data() + slash, port);
    if (err != std::errc() || end != text.data() + slash || port == 0 || port > 65535)
        return std::nullopt;
    return Location{static_cast<std::uint16_t>(port), text.substr(slash)};
}

// "bytes s-e/total" with e exclusive.
struct ContentRange {
    std::uint64_t start = 0, end = 0, total = 0;
};

// "bytes 0-4096/10000" gives start 0, end 4096 and total 10000. Each number must be followed by
// exactly its separator, and the total must end the text. start == end is accepted as an empty
// range.
std::optional<ContentRange> parse_content_range(std::string_view text) {
    if (text.rfind("bytes ", 0) != 0) return std::nullopt;
    text.remove_prefix(6);
    ContentRange range;
    // Consumes from the shared `text` view, so the three calls read the numbers left to right.
    auto number = [&](std::uint64_t& out, char stop) {
        auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), out);
        if (err != std::errc()) return false;
        text.remove_prefix(std::size_t(end - text.data()));
        if (stop == 0) return text.empty();
        if (text.empty() || text.front() != stop) return false;
        text.remove_prefix(1);
        return true;
    };
    if (!number(range.start, '-') || !number(range.end, '/') || !number(range.total, 0))
        return std::nullopt;
    if (range.start > range.end || range.end > range.total) return std::nullopt;
    return range;
}

} // namespace

asio::awaitable<Download> download_firmware(asio::ip::address_v4 host, std::string location_text,
                                            std::size_t chunk, const ProgressReport& progress) {
    auto location = parse_location(location_text);
    if (!location) co_return Download{std::nullopt, "bad location " + location_text};

    // Every chunk request and response uses this one stream, which runs on the coroutine's own
    // executor.
    beast::tcp_stream stream(co_await asio::this_coro::executor);
    error_code ec;
    // This 5 s limit covers only the connect; each request re-arms its own 10 s limit.
    stream.expires_after(std::chrono::seconds(5));
    co_await stream.async_connect(tcp::endpoint(host, location->port),
                                  asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return Download{std::nullopt, "cannot connect: " + ec.message()};

    Bytes image;
    std::optional<std::uint64_t> total;
    int reported_tenth = -1;
    beast::flat_buffer buffer;
    progress("Downloading 0%");
    // Set at once so the loop reports again only from 10% up.
    reported_tenth = 0;
    // On the first pass the total is unknown; the loop ends when the image reaches the total from
    // the last Content-Range, or on a 200 reply.
    while (!total || image.size() < *total) {
        std::uint64_t from = image.size();
        bh::request<bh::empty_body> request(bh::verb::get, location->target, 11);
        request.set(bh::field::host, host.to_string() + ":" + std::to_string(location->port));
        // The server's form, end exclusive: with a chunk of 4096 and 8192 bytes held, the header
        // is "8192-12288".
        request.set(bh::field::range, std::to_string(from) + "-" + std::to_string(from + chunk));
        stream.expires_after(std::chrono::seconds(10));
        co_await bh::async_write(stream, request, asio::redirect_error(asio::use_awaitable, ec));
        if (ec) co_return Download{std::nullopt, "request failed: " + ec.message()};
        // A fresh parser for each response, while `buffer` is kept so bytes read past one response
        // stay for the next.
        bh::response_parser<bh::vector_body<std::uint8_t>> parser;
        parser.body_limit(largest_image);
        co_await bh::async_read(stream, buffer, parser,
                                asio::redirect_error(asio::use_awaitable, ec));
        if (ec) co_return Download{std::nullopt, "no answer: " + ec.message()};
        auto& response = parser.get();
        // The whole body replaces anything gathered from earlier ranges.
        if (response.result() == bh::status::ok) { // the server sent everything at once
            image = std::move(response.body());
            break;
        }
        if (response.result() != bh::status::partial_content)
            co_return Download{std::nullopt, "HTTP " + std::to_string(response.result_int())};
        auto header = response[bh::field::content_range];
        auto range = parse_content_range({header.data(), header.size()});
        // The reply must start where the image ends and carry exactly end - start bytes. Its total
        // must not exceed largest_image and must not change from the previous reply.
        if (!range || range->start != from || range->end - range->start != response.body().size() ||
            range->total > largest_image || (total && *total != range->total))
            co_return Download{std::nullopt, "unexpected Content-Range"};
        total = range->total;
        // An empty range short of the total would request the same offset forever, so it ends the
        // download.
        if (response.body().empty() && image.size() < *total)
            co_return Download{std::nullopt, "empty range"};
        image.insert(image.end(), response.body().begin(), response.body().end());
        // 5000 of 12000 bytes gives 4, reported as "Downloading 40%". A total of 0 counts as
        // complete, so a "bytes 0-0/0" reply reports 100% and ends the loop.
        int tenth = *total == 0 ? 10 : int(image.size() * 10 / *total);
        if (tenth > reported_tenth) {
            reported_tenth = tenth;
            progress("Downloading " + std::to_string(tenth * 10) + "%");
        }
    }
    // Covers the 200 path, which breaks out before any tenth above 0 is reported.
    if (reported_tenth < 10) progress("Downloading 100%");
    error_code ignored;
    // The image is already complete, so a shutdown error changes nothing.
    stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    co_return Download{std::move(image), {}};
}

} // namespace devsim
