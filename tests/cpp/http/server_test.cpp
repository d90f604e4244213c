// The file server over real TCP connections. The program runs in a network namespace with only
// loopback up.
#include "http/server.hpp"

#include "await.hpp"
#include "common/file_io.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/vector_body.hpp>
#include <boost/beast/http/write.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace vantor::http {
namespace {

namespace bh = boost::beast::http;
using asio::ip::tcp;
using Response = bh::response<bh::vector_body<std::uint8_t>>;

// The bytes are a seeded mt19937 sequence cut to its low 8 bits, so the same seed always gives the
// same content. Different seeds for the two files make a slice taken from the wrong file or offset
// fail to match.
Bytes pattern(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
}

// One blocking client connection.
struct Client {
    // The context is never run; it only backs the blocking socket calls below.
    asio::io_context io;
    tcp::socket socket{io};
    boost::beast::flat_buffer buffer;

    explicit Client(std::uint16_t port) {
        socket.connect(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), port));
    }

    // Sends one request per call on the same socket, so successive calls test keep-alive. buffer
    // is a member so that bytes read past one response stay for the next parse.
    Response get(const std::string& target, std::optional<std::string> range = std::nullopt,
                 bh::verb method = bh::verb::get) {
        bh::request<bh::empty_body> request(method, target, 11);
        request.set(bh::field::host, "127.0.0.1");
        if (range) request.set(bh::field::range, *range);
        bh::write(socket, request);
        bh::response_parser<bh::vector_body<std::uint8_t>> parser;
        // The limit is raised so that large bodies are not rejected by the parser.
        parser.body_limit(64 * 1024 * 1024);
        // A HEAD response announces Content-Length but carries no body. Without skip, the parser
        // would wait for a body that never comes.
        if (method == bh::verb::head) parser.skip(true);
        bh::read(socket, buffer, parser);
        return parser.release();
    }

    // Connects with a small receive buffer, so that a client that does not read stalls the
    // server's writes soon.
    Client(std::uint16_t port, int receive_buffer) {
        // The socket is opened before connecting so the receive-buffer option is set before the
        // connection exists and applies to it.
        socket.open(tcp::v4());
        socket.set_option(asio::socket_base::receive_buffer_size(receive_buffer));
        socket.connect(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), port));
    }

    // Everything the server sends until it closes the connection.
    std::string exchange(const std::string& raw) {
        asio::write(socket, asio::buffer(raw));
        std::string out;
        boost::system::error_code ec;
        // Reads until end of stream. The error code is swallowed, so a reset or a clean close both
        // return whatever arrived.
        asio::read(socket, asio::dynamic_buffer(out), ec);
        return out;
    }
};

// One FileTable, one Runtime and two servers are shared by every test in the suite. They are
// created once in SetUpTestSuite and deleted in TearDownTestSuite, runtime first, so the table the
// servers were given outlives them.
class FileServer : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        files = new FileTable;
        runtime = new Runtime;
        files->put("fw.bin", std::make_shared<const Bytes>(pattern(1000, 1)));
        files->put("big.bin", std::make_shared<const Bytes>(pattern(1 << 20, 2)));
        // Port 0 lets the system choose a free port; start_server returns the one it bound.
        auto loopback = tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0);
        auto started = start_server(runtime->services(), *files, loopback);
        ASSERT_TRUE(started) << started.error();
        port = started.value();
        auto impatient = start_server(runtime->services(), *files, loopback,
                                      ServerOptions{std::chrono::milliseconds(300)});
        ASSERT_TRUE(impatient) << impatient.error();
        impatient_port = impatient.value();
    }
    static void TearDownTestSuite() {
        delete runtime;
        delete files;
    }

    // Copies the half-open range [from, to) of a registered file. It does not check bounds or that
    // the name exists, so callers keep to <= size and to known names.
    static Bytes slice(const std::string& name, std::size_t from, std::size_t to) {
        auto bytes = files->find(name);
        return Bytes(bytes->begin() + from, bytes->begin() + to);
    }

    static inline FileTable* files = nullptr;
    static inline Runtime* runtime = nullptr;
    static inline std::uint16_t port = 0;
    // A second server on the same table that gives up on idle clients after 300 ms.
    static inline std::uint16_t impatient_port = 0;
};

struct RangeCase {
    const char* name;
    std::optional<std::string> range;
    unsigned status;
    std::size_t from, to; // the bytes expected in the body
    std::optional<std::string> content_range;
};

class RangeTable : public FileServer, public ::testing::WithParamInterface<RangeCase> {};

// Every answer, ranged or not, must carry Accept-Ranges and a Content-Length equal to the body
// size, and a Content-Range only when a range was applied.
TEST_P(RangeTable, AnswersAsWritten) {
    const auto& c = GetParam();
    Client client(port);
    auto response = client.get("/fw.bin", c.range);
    EXPECT_EQ(response.result_int(), c.status);
    EXPECT_EQ(response[bh::field::accept_ranges], "bytes");
    EXPECT_EQ(response[bh::field::content_length], std::to_string(c.to - c.from));
    EXPECT_EQ(response.body(), slice("fw.bin", c.from, c.to));
    if (c.content_range)
        EXPECT_EQ(response[bh::field::content_range], *c.content_range);
    else
        EXPECT_EQ(response.find(bh::field::content_range), response.end());
}

INSTANTIATE_TEST_SUITE_P(
    Table, RangeTable,
    ::testing::Values(RangeCase{"none", std::nullopt, 200, 0, 1000, std::nullopt},
                      RangeCase{"first100", "0-100", 206, 0, 100, "bytes 0-100/1000"},
                      RangeCase{"openEnd", "900-", 206, 900, 1000, "bytes 900-1000/1000"},
                      RangeCase{"openStart", "-100", 206, 0, 100, "bytes 0-100/1000"},
                      RangeCase{"unitless", "500-1000", 206, 500, 1000, "bytes 500-1000/1000"},
                      RangeCase{"withUnit", "bytes=200-300", 206, 0, 300, "bytes 0-300/1000"},
                      RangeCase{"notANumber", "abc", 200, 0, 1000, std::nullopt},
                      RangeCase{"endClamped", "800-5000", 206, 800, 1000, "bytes 800-1000/1000"},
                      RangeCase{"startAtEnd", "1000-", 206, 1000, 1000, "bytes 1000-1000/1000"},
                      RangeCase{"reversed", "500-100", 416, 0, 0, "bytes */1000"},
                      RangeCase{"startBeyond", "1001-", 416, 0, 0, "bytes */1000"},
                      RangeCase{"hugeStart", "18446744073709551615-", 416, 0, 0, "bytes */1000"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileServer, UnregisteredNameIs404WithAnEmptyBody) {
    Client client(port);
    auto response = client.get("/nothing.bin");
    EXPECT_EQ(response.result_int(), 404u);
    EXPECT_TRUE(response.body().empty());
    EXPECT_EQ(response[bh::field::access_control_allow_origin], "*");
}

TEST_F(FileServer, HeadersLeaveInTheWrittenOrder) {
    Client client(port);
    // Raw text makes header order and exact bytes visible. "Connection: close" makes the server
    // close after one reply, so exchange's read to end of stream returns, and the server echoes
    // that field last.
    std::string raw = client.exchange("GET /fw.bin HTTP/1.1\r\nHost: x\r\nRange: 0-100\r\n"
                                      "Connection: close\r\n\r\n");
    std::string head = raw.substr(0, raw.find("\r\n\r\n") + 4);
    EXPECT_EQ(head, "HTTP/1.1 206 Partial Content\r\nAccept-Ranges: bytes\r\n"
                    "Content-Length: 100\r\nContent-Range: bytes 0-100/1000\r\n"
                    "Access-Control-Allow-Origin: *\r\nAccess-Control-Expose-Headers: *\r\n"
                    "Connection: close\r\n\r\n");
    // Exactly 100 body bytes follow the head and nothing more.
    EXPECT_EQ(raw.size(), head.size() + 100);
}

TEST_F(FileServer, KeepsTheConnectionForManyRequests) {
    Client client(port);
    for (int i = 0; i < 20; ++i) {
        auto response = client.get("/fw.bin", std::to_string(i) + "-" + std::to_string(i + 10));
        ASSERT_EQ(response.result_int(), 206u);
        EXPECT_EQ(response.body(), slice("fw.bin", i, i + 10));
    }
    // HEAD of the 1 MiB file on the same connection reports its length without sending it. The
    // next request proves no stray body bytes were left on the stream.
    auto head = client.get("/big.bin", std::nullopt, bh::verb::head);
    EXPECT_EQ(head[bh::field::content_length], std::to_string(1 << 20));
    auto after = client.get("/fw.bin", "0-1");
    EXPECT_EQ(after.body(), slice("fw.bin", 0, 1));
}

TEST_F(FileServer, HundredParallelDownloadsOfRandomRangesMatchByteForByte) {
    constexpr int clients = 100;
    std::atomic<int> mismatches{0}, failures{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            try {
                std::mt19937 random(1000 + c);
                Client client(port);
                const std::size_t length = 1 << 20;
                for (int request = 0; request < 4; ++request) {
                    // from lies in [0, length] and to may run up to 4096 past the end, and one
                    // request in four leaves the end open. For example, with from 1048000 and to
                    // 1050000, the expected body is clamped to bytes 1048000 to 1048575. A from
                    // equal to length yields an empty 206.
                    std::size_t from = random() % (length + 1);
                    std::size_t to = from + random() % (length - from + 4096 + 1);
                    bool open_end = random() % 4 == 0;
                    std::string range =
                        std::to_string(from) + "-" + (open_end ? "" : std::to_string(to));
                    if (open_end || to > length) to = length;
                    auto response = client.get("/big.bin", range);
                    if (response.result_int() != 206 ||
                        response.body() != slice("big.bin", from, to))
                        ++mismatches;
                }
            } catch (const std::exception&) {
                // Connect or read errors are counted here instead of escaping the thread, since an
                // exception leaving a std::thread would end the process.
                ++failures;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(mismatches.load(), 0);
}

TEST_F(FileServer, SurvivesWhatClientsSend) {
    // The requests are a non-HTTP line, a GET announcing a body it never sends, a 20000-byte
    // header name and a control byte in Range. Each must get silence or a 4xx answer on its own
    // connection.
    const std::string bad[] = {
        "GARBAGE\r\n\r\n",
        "GET /fw.bin HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999\r\n\r\n",
        "GET /fw.bin HTTP/1.1\r\n" + std::string(20000, 'X') + ": y\r\n\r\n",
        std::string("GET /fw.bin HTTP/1.1\r\nRange: 5-\x01\r\n\r\n"),
    };
    for (const auto& raw : bad) {
        Client client(port);
        std::string answer = client.exchange(raw);
        EXPECT_TRUE(answer.empty() || answer.rfind("HTTP/1.1 4", 0) == 0) << answer.substr(0, 40);
    }
    {
        // Hanging up in the middle of a large body.
        Client client(port);
        // The client reads 1000 bytes of the 1 MiB reply, then the socket is destroyed at the end
        // of the block while the server is still writing.
        asio::write(client.socket,
                    asio::buffer(std::string("GET /big.bin HTTP/1.1\r\nHost: x\r\n\r\n")));
        char some[1000];
        asio::read(client.socket, asio::buffer(some));
    }
    // A fresh request afterwards must still succeed, so none of the above stopped the server.
    Client client(port);
    EXPECT_EQ(client.get("/fw.bin").result_int(), 200u);
}

TEST_F(FileServer, ClosesIdleConnections) {
    Client client(impatient_port);
    auto started = std::chrono::steady_clock::now();
    // Writing nothing and reading to end of stream means only the impatient server's 300 ms idle
    // limit can end this wait. The 5 s bound leaves ample margin.
    std::string answer = client.exchange(""); // says nothing, waits for the close
    EXPECT_TRUE(answer.empty());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST_F(FileServer, ClosesAClientThatStopsReading) {
    Client client(impatient_port, 4096);
    std::string requests;
    constexpr int count = 40; // far more than the socket buffers on both sides hold
    // Forty pipelined requests ask for 40 MiB in all. With a 4096-byte receive buffer and no
    // reading, the server's writes stall long before that.
    for (int i = 0; i < count; ++i) requests += "GET /big.bin HTTP/1.1\r\nHost: x\r\n\r\n";
    asio::write(client.socket, asio::buffer(requests));
    // Sleeping well past the 300 ms limit gives the server time to give up on the stalled write.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    auto started = std::chrono::steady_clock::now();
    std::string rest;
    boost::system::error_code ec;
    asio::read(client.socket, asio::dynamic_buffer(rest), ec);
    EXPECT_TRUE(ec) << "the server closed the connection";
    // Fewer than count MiB arrive, so the server closed before delivering every reply.
    EXPECT_LT(rest.size(), std::size_t(count) << 20);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST(AddFile, RegistersTheFileAndReplacesAnEarlierOne) {
    Runtime runtime;
    FileTable table;
    auto dir = std::filesystem::temp_directory_path();
    // The process id in the names keeps parallel test processes from sharing files.
    auto first = dir / ("vantor-add-file-1-" + std::to_string(::getpid()));
    auto second = dir / ("vantor-add-file-2-" + std::to_string(::getpid()));
    // Each temporary ofstream is closed at the end of its statement, so the content is on disk
    // before add_file reads it.
    std::ofstream(first, std::ios::binary) << "first";
    std::ofstream(second, std::ios::binary) << "second!";
    PageFileReader any_file = files::read_whole_file;
    // add_file runs its read on the blocking executor. testing::await waits for the result on the
    // commands executor.
    auto add = [&](PageFileReader read, std::string path) {
        return testing::await(runtime.commands(),
                              add_file(runtime.blocking(), table, std::move(read), "a.bin", path));
    };

    auto added = add(any_file, first);
    ASSERT_TRUE(added);
    EXPECT_EQ(*table.find("a.bin"), (Bytes{'f', 'i', 'r', 's', 't'}));
    EXPECT_EQ(added.value().size, 5u);
    EXPECT_EQ(added.value().sha256,
              "a7937b64b8caa58f03721bb6bacf5c78cb235febe0e70b1b84cd99541461a08e");
    ASSERT_TRUE(add(any_file, second));
    EXPECT_EQ(table.find("a.bin")->size(), 7u);

    // A missing path and a directory both fail with the same fixed message.
    for (std::string unreadable : {std::string("/no/such/file"), dir.string()}) {
        auto failed = add(any_file, unreadable);
        ASSERT_FALSE(failed) << unreadable;
        EXPECT_EQ(failed.error(), "Error reading file");
    }
    // A reader that refuses the path: the same error, whatever its own reason.
    PageFileReader refusing = [](const std::string&) -> Result<Bytes> {
        return Error{"access is not allowed"};
    };
    auto refused = add(refusing, first);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Error reading file");
    // A failed add leaves the earlier 7-byte registration under "a.bin" in place.
    EXPECT_EQ(table.find("a.bin")->size(), 7u);
    std::filesystem::remove(first);
    std::filesystem::remove(second);
}

// The process's server: the port it prints is the one get_http_info reports.
TEST(ProcessServer, ReportsItsPortAndTheLoopbackAddress) {
    Runtime runtime;
    auto before = get_http_info();
    ASSERT_FALSE(before);
    EXPECT_EQ(before.error(), "HTTP server not listening");

    ::testing::internal::CaptureStdout();
    init(runtime.services());
    // init starts the server without waiting, so the test polls until a port is known before
    // reading the captured output.
    ASSERT_TRUE(testing::eventually([] { return http_port().has_value(); }));
    std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "HTTP Server listening on 0.0.0.0:" + std::to_string(*http_port()) + "\n");

    auto info = get_http_info();
    ASSERT_TRUE(info) << info.error();
    EXPECT_EQ(info.value().dump(),
              R"({"port":)" + std::to_string(*http_port()) +
                  R"(,"local_addrs":[{"ip":2130706433,"subnet_mask":4278190080}]})");

    // process_files() is the table the process server serves, so a file added after init is served
    // at once.
    process_files().put("p.bin", std::make_shared<const Bytes>(Bytes{1, 2, 3}));
    Client client(*http_port());
    EXPECT_EQ(client.get("/p.bin").body(), (Bytes{1, 2, 3}));
}

} // namespace
} // namespace vantor::http
