/*
 * Decides each response from the request head alone. route checks preflight, then the target's
 * name, the method and the table, in that order; file_reply applies the range plan; reply_to then
 * appends the cross-origin fields. reply_head turns the result into the status line and fields,
 * while the body is left to the caller as a slice of the shared image.
 */
#include "http/reply.hpp"

#include "http/range.hpp"

#include <boost/beast/http/status.hpp>

namespace vantor::http {

namespace beast_http = boost::beast::http;

namespace {

// Beast of Boost 1.74 hands out boost::string_view.
std::string_view std_view(boost::beast::string_view text) { return {text.data(), text.size()}; }

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decoding as routers do it: a "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Needs two characters after the "%": "%4" at the end, or "%zz", is copied unchanged.
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = hex_value(text[i + 1]), low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                // "%20" gives a space, and both digits are skipped.
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// Every response carries the cross-origin policy: any origin, method and header.
void allow_any_origin(Reply& reply) {
    reply.fields.emplace_back("Access-Control-Allow-Origin", "*");
    reply.fields.emplace_back("Access-Control-Expose-Headers", "*");
}

// The explicit zero length lets a keep-alive client know the body is over.
Reply empty_reply(unsigned status) {
    Reply reply;
    reply.status = status;
    reply.fields.emplace_back("Content-Length", "0");
    return reply;
}

// Only an OPTIONS with both Origin and Access-Control-Request-Method counts, whatever the path; a
// plain OPTIONS falls through to the name and method checks.
bool is_preflight(const beast_http::request_header<>& request) {
    return request.method() == beast_http::verb::options &&
           request.find(beast_http::field::origin) != request.end() &&
           request.find(beast_http::field::access_control_request_method) != request.end();
}

Reply preflight_reply() {
    Reply reply = empty_reply(200);
    reply.fields.emplace_back("Access-Control-Allow-Methods", "*");
    reply.fields.emplace_back("Access-Control-Allow-Headers", "*");
    return reply;
}

Reply file_reply(const beast_http::request_header<>& request, SharedBytes file) {
    RangeBounds bounds;
    if (auto range = request.find(beast_http::field::range); range != request.end())
        bounds = parse_range(std_view(range->value()));
    RangePlan plan = plan_range(bounds, file->size());

    Reply reply;
    reply.fields.emplace_back("Accept-Ranges", "bytes");
    switch (plan.kind) {
    case RangePlan::Kind::whole:
        reply.status = 200;
        break;
    case RangePlan::Kind::partial:
        reply.status = 206;
        break;
    // A refusal carries no body and no file, and returns before any slice length is written.
    case RangePlan::Kind::unsatisfiable:
        reply.status = 416;
        reply.fields.emplace_back("Content-Length", "0");
        reply.fields.emplace_back("Content-Range", std::move(plan.content_range));
        return reply;
    }
    reply.fields.emplace_back("Content-Length", std::to_string(plan.count));
    if (plan.kind == RangePlan::Kind::partial)
        reply.fields.emplace_back("Content-Range", std::move(plan.content_range));
    reply.file = std::move(file);
    reply.offset = static_cast<std::size_t>(plan.offset);
    reply.count = static_cast<std::size_t>(plan.count);
    // HEAD gets the same status and Content-Length as GET would, but no body.
    reply.send_body = request.method() == beast_http::verb::get;
    return reply;
}

Reply route(const beast_http::request_header<>& request, const FileTable& files) {
    if (is_preflight(request)) return preflight_reply();
    std::string name = file_name_of(std_view(request.target()));
    // The name is checked before the method, so a POST to "/" or "/a/b" gets 404, not 405.
    if (name.empty()) return empty_reply(404);
    auto method = request.method();
    if (method != beast_http::verb::get && method != beast_http::verb::head) {
        Reply reply = empty_reply(405);
        reply.fields.emplace_back("Allow", "GET,HEAD");
        return reply;
    }
    SharedBytes file = files.find(name);
    if (!file) return empty_reply(404);
    return file_reply(request, std::move(file));
}

} // namespace

std::string file_name_of(std::string_view target) {
    // Query text is dropped first: "/fw.bin?v=2" asks for "fw.bin", while "/" and "?x" give an
    // empty name.
    target = target.substr(0, target.find('?'));
    if (target.size() < 2 || target.front() != '/') return {};
    target.remove_prefix(1);
    // Any further slash, as in "/a/b" or "/a/", means more than one segment.
    if (target.find('/') != std::string_view::npos) return {};
    return percent_decode(target);
}

Reply status_reply(unsigned status) {
    Reply reply = empty_reply(status);
    allow_any_origin(reply);
    return reply;
}

Reply reply_to(const beast_http::request_header<>& request, const FileTable& files) {
    Reply reply = route(request, files);
    // The cross-origin fields are appended after route's own, so they come last in the head.
    allow_any_origin(reply);
    return reply;
}

std::string reply_head(const Reply& reply, bool keep_alive) {
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " ";
    // The reason phrase is the standard one for the code, such as "Partial Content" for 206.
    head += std_view(beast_http::obsolete_reason(beast_http::int_to_status(reply.status)));
    head += "\r\n";
    for (const auto& [name, value] : reply.fields) {
        head += name;
        head += ": ";
        head += value;
        head += "\r\n";
    }
    // HTTP/1.1 keeps a connection open by default, so only closing needs a field.
    if (!keep_alive) head += "Connection: close\r\n";
    head += "\r\n";
    return head;
}

} // namespace vantor::http
