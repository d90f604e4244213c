// Any bytes a client could send: parsed as an HTTP request and answered from a small table, the
// way a connection does, without a socket. Nothing may crash, and a body must lie in its file.
#include "http/reply.hpp"

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <cstdlib>

using namespace vantor::http;
namespace bh = boost::beast::http;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FileTable* files = [] {
        auto* table = new FileTable;
        table->put("fw.bin", std::make_shared<const Bytes>(Bytes(1000, 7)));
        table->put("empty.bin", std::make_shared<const Bytes>());
        return table;
    }();
    bh::request_parser<bh::string_body> parser;
    parser.body_limit(64 * 1024);
    parser.header_limit(16 * 1024);
    parser.eager(true);
    boost::beast::error_code ec;
    parser.put(boost::asio::buffer(data, size), ec);
    if (ec || !parser.is_header_done()) return 0;
    Reply reply = reply_to(parser.get().base(), *files);
    if (reply.file && reply.offset + reply.count > reply.file->size()) std::abort();
    std::string head = reply_head(reply, parser.get().keep_alive());
    if (head.rfind("HTTP/1.1 ", 0) != 0) std::abort();
    return 0;
}
