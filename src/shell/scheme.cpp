#include "shell/scheme.hpp"

#include "shell/assets.hpp"
#include "shell/bulk_request.hpp"
#include "shell/gobject_ptr.hpp"
#include "shell/main_thread.hpp"
#include "shell/pending_calls.hpp"

#include <libsoup/soup.h>

#include <algorithm>
#include <memory>
#include <string>
#include <variant>

namespace vantor::shell {

namespace {

constexpr std::string_view bulk_prefix = "/__bulk/";

// The policy the page document is served with: scripts and styles only from the application's
// own origin, no inline script or eval; the deployment page may reach an engine over HTTP(S).
constexpr const char* content_security_policy =
    "default-src 'self'; script-src 'self'; style-src 'self'; font-src 'self'; "
    "img-src 'self' data: blob:; connect-src 'self' http: https:; object-src 'none'; "
    "base-uri 'none'; form-action 'none'; frame-src 'none'";

void finish_with(WebKitURISchemeRequest* request, guint status, GBytesPtr bytes,
                 const char* content_type, bool page_document = false) {
    gint64 length = static_cast<gint64>(g_bytes_get_size(bytes.get()));
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
    GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), length));
    webkit_uri_scheme_response_set_status(response.get(), status, nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), content_type);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // The page reads the media type from the headers, which set_http_headers replaces whole.
    soup_message_headers_append(headers, "Content-Type", content_type);
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    if (page_document)
        soup_message_headers_append(headers, "Content-Security-Policy", content_security_policy);
    webkit_uri_scheme_response_set_http_headers(response.get(), headers); // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void finish_with(WebKitURISchemeRequest* request, guint status, std::string body,
                 const char* content_type, bool page_document = false) {
    finish_with(request, status, bytes_from_string(std::move(body)), content_type, page_document);
}

// Reads the request body through a small buffer.
nlohmann::json read_bulk_args(GInputStream* stream, std::size_t expected) {
    BulkBody body(expected);
    if (!stream) return std::move(body).take_args();
    constexpr gsize piece = 1 << 20;
    auto buffer = std::make_unique_for_overwrite<char[]>(piece);
    for (;;) {
        gsize got = 0;
        if (!g_input_stream_read_all(stream, buffer.get(), piece, &got, nullptr, nullptr)) got = 0;
        body.append(std::string_view(buffer.get(), got));
        if (got < piece) return std::move(body).take_args();
    }
}

// Finishes a bulk request with its answer, on the UI thread.
Responder bulk_responder(std::shared_ptr<WebKitURISchemeRequest> request) {
    return [request](Result<nlohmann::json> answer) {
        BulkReply reply = bulk_reply(std::move(answer));
        GBytesPtr body =
            std::visit([](auto& buffer) { return bytes_owning(std::move(buffer)); }, reply.body);
        auto held = std::shared_ptr<GBytes>(body.release(), GBytesUnref{});
        post_to_ui([request, status = reply.status, type = reply.content_type, held] {
            finish_with(request.get(), status, GBytesPtr(g_bytes_ref(held.get())), type);
        });
    };
}

} // namespace

void SchemeHandler::register_in(WebKitWebContext* context) {
    webkit_web_context_register_uri_scheme(context, scheme_name, on_request, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme_name);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme_name);
}

void SchemeHandler::on_request(WebKitURISchemeRequest* request, gpointer data) {
    static_cast<SchemeHandler*>(data)->serve(request);
}

void SchemeHandler::serve(WebKitURISchemeRequest* request) {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    std::string path = webkit_uri_scheme_request_get_path(request);
    if (!uri || std::string_view(uri).rfind(origin_prefix, 0) != 0) {
        finish_with(request, 404, "", "text/plain");
        return;
    }
    if (path.rfind(bulk_prefix, 0) == 0) {
        serve_bulk(request, path.substr(bulk_prefix.size()));
        return;
    }
    std::string asset_path = path.size() > 1 ? path.substr(1) : "index.html";
    const EmbeddedAsset* asset = find_asset(asset_path);
    auto bytes = asset ? asset_bytes(*asset) : std::nullopt;
    if (!bytes) {
        finish_with(request, 404, "", "text/plain");
        return;
    }
    finish_with(request, 200, std::move(*bytes), std::string(asset->mime).c_str(),
                asset_path == "index.html");
}

// The body is read and the arguments put together on a worker, where the call is routed: the UI
// thread only hands the request over and finishes the response. The same table, grants and scope
// apply as to the message path, and no path ever appears in a URL.
void SchemeHandler::serve_bulk(WebKitURISchemeRequest* request, std::string encoded_name) {
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    if (!method || std::string_view(method) != "POST") {
        finish_with(request, 405, "", "text/plain");
        return;
    }
    GCharPtr decoded(g_uri_unescape_string(encoded_name.c_str(), nullptr));
    std::string name = decoded ? decoded.get() : "";
    auto held =
        std::shared_ptr<WebKitURISchemeRequest>(ref_object(request).release(), GObjectUnref{});
    auto body = std::shared_ptr<GInputStream>(webkit_uri_scheme_request_get_http_body(request),
                                              GObjectUnref{}); // transfer full
    std::size_t expected = 0;
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request))
        expected = static_cast<std::size_t>(
            std::max<goffset>(soup_message_headers_get_content_length(headers), 0));
    // The worker holds nothing of the shell's but what it shares: the shell may be gone by the
    // time it runs.
    auto work = [body, expected, name, route = route_, hold = hold_(),
                 respond = answer_once(name, bulk_responder(held))]() mutable {
        route(std::move(name), read_bulk_args(body.get(), expected), std::move(respond));
    };
    if (offload_)
        offload_(std::move(work));
    else
        work();
}

} // namespace vantor::shell
