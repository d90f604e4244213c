// A load client: CONNECTIONS keep-alive connections each fetch PATH again and again for SECONDS
// and discard the bodies; prints requests, bytes and throughput. Checks every status and length.
// Usage: bench_fetch_load HOST PORT PATH CONNECTIONS SECONDS
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace asio = boost::asio;
using asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// Shared by reference by every client coroutine. They all run on the single thread that calls
// io.run(), so the counters need no locking.
struct Totals {
    std::uint64_t requests = 0, bytes = 0, errors = 0;
};

// One keep-alive connection. It connects once, then sends the same request and drains one response
// at a time until the deadline. The deadline is checked only between requests, so a response that
// started before `until` is still read to its end. A failed connect counts one error and ends the
// coroutine.
asio::awaitable<void> client(tcp::endpoint server, std::string request, Clock::time_point until,
                             Totals& totals) {
    auto executor = co_await asio::this_coro::executor;
    tcp::socket socket(executor);
    boost::system::error_code ec;
    co_await socket.async_connect(server, asio::redirect_error(asio::use_awaitable, ec));
    if (ec) {
        ++totals.errors;
        co_return;
    }
    // Kept across iterations: async_read_until may read past the blank line into body bytes, and
    // those bytes are consumed from here before the socket is read again.
    std::string head;
    // Scratch space for body bytes, which are read and thrown away. At most 256 KiB is read per
    // call.
    std::vector<char> sink(256 * 1024);
    while (Clock::now() < until) {
        co_await asio::async_write(socket, asio::buffer(request),
                                   asio::redirect_error(asio::use_awaitable, ec));
        if (ec) break;
        // head_length is the offset just past "\r\n\r\n" within head. head itself may be longer.
        std::size_t head_length =
            co_await asio::async_read_until(socket, asio::dynamic_buffer(head), "\r\n\r\n",
                                            asio::redirect_error(asio::use_awaitable, ec));
        if (ec) break;
        // Only an exact "HTTP/1.1 200" status line passes. Any other status counts one error and
        // closes the connection, and ec stays clear so it is not counted again below.
        if (head.compare(0, 12, "HTTP/1.1 200") != 0) {
            ++totals.errors;
            break;
        }
        // Only these two spellings of the header are found. A match lying past the header end
        // would be inside body bytes, so it is rejected too.
        auto at = head.find("\nContent-Length: ");
        if (at == std::string::npos) at = head.find("\ncontent-length: ");
        if (at == std::string::npos || at > head_length) {
            ++totals.errors;
            break;
        }
        // at + 17 skips the 17 characters of "\nContent-Length: ". stoull stops at the following
        // "\r".
        std::uint64_t length = std::stoull(head.substr(at + 17));
        // Example: head holds 1000 bytes with head_length 200 and length 10000. Then buffered is
        // 800, left is 9200, and 1000 bytes are erased, leaving head empty. If length were 500,
        // left would be 0 and the 300 surplus bytes would stay for the next response.
        std::uint64_t buffered = head.size() - head_length;
        std::uint64_t left = length - std::min(length, buffered);
        head.erase(0, head_length + std::min(length, buffered));
        while (left > 0) {
            std::size_t n = co_await socket.async_read_some(
                asio::buffer(sink.data(), std::min<std::uint64_t>(left, sink.size())),
                asio::redirect_error(asio::use_awaitable, ec));
            if (ec) break;
            left -= n;
        }
        // The inner break leaves only the body loop; this carries a read error out of the request
        // loop.
        if (ec) break;
        ++totals.requests;
        totals.bytes += length;
    }
    // Counts one error for an I/O failure that ended the loop. A loop that ends at the deadline
    // has ec clear from its last successful read.
    if (ec) ++totals.errors;
}

int main(int argc, char** argv) {
    if (argc != 6) {
        std::cerr << "usage: bench_fetch_load HOST PORT PATH CONNECTIONS SECONDS\n";
        return 2;
    }
    tcp::endpoint server(asio::ip::make_address(argv[1]),
                         static_cast<std::uint16_t>(std::stoul(argv[2])));
    // Built once and reused by every connection. The Host header repeats the HOST argument as
    // given.
    std::string request =
        std::string("GET ") + argv[3] + " HTTP/1.1\r\nHost: " + argv[1] + "\r\n\r\n";
    int connections = std::stoi(argv[4]);
    double seconds = std::stod(argv[5]);

    asio::io_context io;
    Totals totals;
    auto start = Clock::now();
    // Whole milliseconds: SECONDS 2.5 gives 2500 ms.
    auto until = start + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    // All connections are spawned before run(); run() returns once every coroutine has finished.
    for (int i = 0; i < connections; ++i)
        asio::co_spawn(io, client(server, request, until, totals), asio::detached);
    io.run();
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    // Throughput is bytes / elapsed / 1048576. elapsed includes connecting and the responses that
    // finish after the deadline.
    std::printf("requests %llu bytes %llu errors %llu seconds %.2f MiB/s %.1f\n",
                static_cast<unsigned long long>(totals.requests),
                static_cast<unsigned long long>(totals.bytes),
                static_cast<unsigned long long>(totals.errors), elapsed,
                totals.bytes / elapsed / (1 << 20));
    // Exits with 1 if any connection or response failed.
    return totals.errors == 0 ? 0 : 1;
}
