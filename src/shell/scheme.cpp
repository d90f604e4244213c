#include "shell/scheme.hpp"

#include "shell/assets.hpp"
#include "shell/bulk_request.hpp"
#include "shell/gobject_ptr.hpp"
#include "shell/main_thread.hpp"

#include <libsoup/soup.h>

#include <memory>
#include <string>

namespace vantor::shell {

namespace {

constexpr std::string_view bulk_prefix = "/__bulk/";

// The policy the page document is served with: scripts and styles only from the application's
// own origin, no inline script or eval; the deployment page may reach an engine over HTTP(S).
constexpr const char* content_security_policy =
    "default-src 'self'; script-src 'self'; style-src 'self'; font-src 'self'; "
    "img-src 'self' data: blob:; connect-src 'self' http: https:; object-src 'none'; "
    "base-uri 'none'; form-action 'none'; frame-src 'none'";

void finish_with(WebKitURISchemeRequest* request, guint status, std::string body,
                 const char* content_type, bool page_document = false) {
    auto bytes = bytes_from_string(std::move(body));
    gint64 length = static_cast<gint64>(g_bytes_get_size(bytes.get()));
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
    GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), length));
    webkit_uri_scheme_response_set_status(response.get(), status, nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), content_type);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    if (page_document)
        soup_message_headers_append(headers, "Content-Security-Policy", content_security_policy);
    webkit_uri_scheme_response_set_http_headers(response.get(), headers); // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

std::string read_all(GInputStream* stream) {
    std::string data;
    if (!stream) return data;
    constexpr gsize chunk = 4 << 20;
    for (;;) {
        std::size_t used = data.size();
        data.resize(used + chunk);
        gsize got = 0;
        if (!g_input_stream_read_all(stream, data.data() + used, chunk, &got, nullptr, nullptr)) got = 0;
        data.resize(used + got);
        if (got < chunk) return data;
    }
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

// The body is read, the arguments put together, the command run and its answer serialised on a
// worker: the UI thread only hands the request over and finishes the response.
void SchemeHandler::serve_bulk(WebKitURISchemeRequest* request, std::string encoded_name) {
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    if (!method || std::string_view(method) != "POST") {
        finish_with(request, 405, "", "text/plain");
        return;
    }
    GCharPtr name(g_uri_unescape_string(encoded_name.c_str(), nullptr));
    auto held = std::shared_ptr<WebKitURISchemeRequest>(ref_object(request).release(), GObjectUnref{});
    auto body = std::shared_ptr<GInputStream>(webkit_uri_scheme_request_get_http_body(request),
                                              GObjectUnref{}); // transfer full
    auto work = [this, held, body, name = std::string(name ? name.get() : "")]() {
        auto args = parse_bulk_body(read_all(body.get()));
        Responder respond = [held](Result<nlohmann::json> answer) {
            auto reply = std::make_shared<BulkReply>(bulk_reply(std::move(answer)));
            post_to_ui([held, reply] {
                finish_with(held.get(), static_cast<guint>(reply->status), std::move(reply->body),
                            "text/plain; charset=utf-8");
            });
        };
        if (name.rfind("plugin:", 0) == 0 || !run_command_(name, std::move(args), respond))
            respond(Error{"command " + name + " not found"});
    };
    if (offload_)
        offload_(std::move(work));
    else
        work();
}

} // namespace vantor::shell
