// GTK 3 + WebKitGTK implementation of the shell: window, web view, the application's own URI
// scheme, the page bridge and the event path.
#include "shell/shell.hpp"

#include "common/answer.hpp"
#include "shell/assets.hpp"
#include "shell/bridge_events.hpp"
#include "shell/close_requests.hpp"
#include "shell/event_plugin.hpp"
#include "shell/gobject_ptr.hpp"
#include "shell/info_plugins.hpp"
#include "shell/main_thread.hpp"
#include "shell/native_plugins.hpp"
#include "shell/navigation.hpp"
#include "shell/path_plugin.hpp"
#include "shell/pending_calls.hpp"
#include "shell/plugin.hpp"
#include "shell/plugin_registry.hpp"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace vantor::shell {

namespace {

constexpr const char* scheme_name = "app";
constexpr const char* origin_prefix = "app://localhost/";
constexpr std::string_view bulk_prefix = "/__bulk/";
// How long the application waits, once its window is gone, for commands still at work (a save).
constexpr std::chrono::seconds finish_limit{30};

// The policy the page document is served with: scripts and styles only from the application's
// own origin, no inline script or eval; the deployment page may reach an engine over HTTP(S).
constexpr const char* content_security_policy =
    "default-src 'self'; script-src 'self'; style-src 'self'; font-src 'self'; "
    "img-src 'self' data: blob:; connect-src 'self' http: https:; object-src 'none'; "
    "base-uri 'none'; form-action 'none'; frame-src 'none'";


bool is_plugin_call(std::string_view name) { return name.rfind("plugin:", 0) == 0; }

// Runs one of the program's commands (on any thread): answered exactly once, and counted as
// pending until then, so that the application does not end in the middle of a save.
void run_command(const CommandHandler& commands, PendingCalls& pending, std::string name,
                 nlohmann::json args, Responder respond) {
    Responder once = answer_once(name, std::move(respond), pending.hold());
    if (!commands || !commands(name, std::move(args), once))
        once(Error{"command " + name + " not found"});
}

void finish_with(WebKitURISchemeRequest* request, guint status, GBytesPtr bytes,
                 const char* content_type, bool page_document = false) {
    gint64 length = static_cast<gint64>(g_bytes_get_size(bytes.get()));
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
    GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), length));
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

// A bulk request's body: one line of JSON, {"args": the other arguments, "bulkKey": name}, then
// the raw bytes of the argument named by bulkKey. Read through a small buffer, so that neither
// part is ever moved or zero-filled at its full size.
struct BulkBody {
    std::string head;
    std::string bulk;
    bool has_bulk = false;
};

BulkBody read_bulk_body(GInputStream* stream, std::size_t expected) {
    BulkBody body;
    if (!stream) return body;
    constexpr gsize piece = 1 << 20;
    std::unique_ptr<char[]> buffer(new char[piece]);
    for (;;) {
        gsize got = 0;
        if (!g_input_stream_read_all(stream, buffer.get(), piece, &got, nullptr, nullptr)) got = 0;
        std::string_view chunk(buffer.get(), got);
        if (!body.has_bulk) {
            auto newline = chunk.find('\n');
            body.head.append(chunk.substr(0, newline));
            if (newline != std::string_view::npos) {
                body.has_bulk = true;
                body.bulk.reserve(expected > body.head.size() ? expected - body.head.size() : 0);
                body.bulk.append(chunk.substr(newline + 1));
            }
        } else {
            body.bulk.append(chunk);
        }
        if (got < piece) return body;
    }
}

// The arguments of a bulk call, the bulk string moved into place.
nlohmann::json bulk_args(BulkBody body) {
    auto head = nlohmann::json::parse(body.head, nullptr, false);
    nlohmann::json args = nlohmann::json::object();
    if (!head.is_object()) return args;
    if (auto it = head.find("args"); it != head.end() && it->is_object()) args = std::move(*it);
    if (auto key = head.find("bulkKey"); body.has_bulk && key != head.end() && key->is_string())
        args[key->get<std::string>()] = std::move(body.bulk);
    return args;
}

// Finishes a bulk request with its answer. The form says how the body reads: a string answer is
// its raw UTF-8 text, bytes are sent as they are, any other value as JSON; an error is its text
// with status 422.
Responder bulk_responder(std::shared_ptr<WebKitURISchemeRequest> request) {
    return [request](Result<nlohmann::json> answer) {
        guint status = 200;
        const char* type = "application/json";
        GBytesPtr body;
        if (!answer) {
            status = 422;
            type = "text/plain; charset=utf-8";
            body = bytes_from_string(answer.error());
        } else if (answer.value().is_string()) {
            type = "text/plain; charset=utf-8";
            body = bytes_from_string(std::move(answer.value().get_ref<std::string&>()));
        } else if (is_bytes_answer(answer.value())) {
            type = "application/octet-stream";
            body = bytes_owning(std::move(answer.value().get_binary()));
        } else {
            body = bytes_from_string(answer_json_text(answer.value()));
        }
        auto held = std::shared_ptr<GBytes>(body.release(), GBytesUnref{});
        post_to_ui([request, status, type, held] {
            finish_with(request.get(), status, GBytesPtr(g_bytes_ref(held.get())), type);
        });
    };
}

} // namespace

struct Shell::Native final : ShellServices {
    ShellOptions options;
    PluginRegistry plugins;
    SetupHook setup;
    CommandHandler commands;
    BackgroundExecutor background;
    std::shared_ptr<BridgeEvents> event_path = std::make_shared<BridgeEvents>();
    Identity app_identity;

    GtkWidget* window_widget = nullptr;
    WebKitWebView* view = nullptr;
    WebKitWebContext* web_context = nullptr;
    bool intercept_close = false;
    std::function<void(const std::string&)> link_opener;
    std::shared_ptr<PendingCalls> pending = std::make_shared<PendingCalls>();
    // Work queued for the UI thread checks this before it touches the shell.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
    CloseRequests close_requests;
    bool page_ready = false;   // the page said so, and has not begun to load anew since
    bool page_running = true;  // its web process lives
    bool forced_close = false; // the window closed without the page's answer

    // ---- services for plug-ins ------------------------------------------------------------

    const Identity& identity() const override { return app_identity; }
    GtkWindow* window() const override { return GTK_WINDOW(window_widget); }
    WebKitWebView* web_view() const override { return view; }
    EventSink& events() override { return *event_path; }
    void set_intercept_close(bool on) override { intercept_close = on; }
    void acknowledge_close(std::uint64_t id) override { close_requests.acknowledge(id); }
    void set_link_opener(std::function<void(const std::string&)> opener) override {
        link_opener = std::move(opener);
    }
    std::string config_dir() const override { return user_dir(g_get_user_config_dir()); }
    std::string data_dir() const override { return user_dir(g_get_user_data_dir()); }
    std::string local_data_dir() const override { return user_dir(g_get_user_data_dir()); }
    std::string cache_dir() const override { return user_dir(g_get_user_cache_dir()); }
    std::string log_dir() const override { return user_dir(g_get_user_state_dir()) + "/logs"; }
    std::string user_dir(const char* base) const { return std::string(base) + "/" + app_identity.identifier; }

    // ---- calls from the page ------------------------------------------------------------

    // Routes one call, on the UI thread: plug-in operations through the capability check to
    // their plug-in, everything else to the program's command handler. Answers exactly once.
    void route(std::string name, nlohmann::json args, Responder respond) {
        if (is_plugin_call(name)) {
            plugins.call(name, args, answer_once(name, std::move(respond)));
            return;
        }
        run_command(commands, *pending, std::move(name), std::move(args), std::move(respond));
    }

    static gboolean on_script_message(WebKitUserContentManager*, JSCValue* message,
                                      WebKitScriptMessageReply* reply, gpointer data) {
        static_cast<Native*>(data)->handle_message(message, reply);
        return TRUE;
    }

    void handle_message(JSCValue* message, WebKitScriptMessageReply* reply) {
        auto text_property = [&](const char* name) -> std::string {
            GObjectPtr<JSCValue> value(jsc_value_object_get_property(message, name));
            if (!value || !jsc_value_is_string(value.get())) return {};
            GCharPtr s(jsc_value_to_string(value.get()));
            return s ? std::string(s.get()) : std::string();
        };
        if (!jsc_value_is_object(message)) {
            webkit_script_message_reply_return_error_message(reply, "malformed bridge message");
            return;
        }
        std::string kind = text_property("kind");
        GObjectPtr<JSCContext> js(static_cast<JSCContext*>(g_object_ref(jsc_value_get_context(message))));
        if (kind == "ready") {
            page_ready = true;
            if (event_path->set_ready(true)) schedule_flush();
            GObjectPtr<JSCValue> null_value(jsc_value_new_null(js.get()));
            webkit_script_message_reply_return_value(reply, null_value.get());
            return;
        }
        if (kind != "invoke") {
            webkit_script_message_reply_return_error_message(reply, "malformed bridge message");
            return;
        }
        std::string name = text_property("name");
        auto args = nlohmann::json::parse(text_property("args"), nullptr, false);
        if (args.is_discarded()) args = nlohmann::json::object();

        webkit_script_message_reply_ref(reply);
        auto held_reply = std::shared_ptr<WebKitScriptMessageReply>(
            reply, [](WebKitScriptMessageReply* r) { webkit_script_message_reply_unref(r); });
        auto held_js = std::shared_ptr<JSCContext>(js.release(), GObjectUnref{});
        route(std::move(name), std::move(args), [held_reply, held_js](Result<nlohmann::json> answer) {
            // Serialise where the answer was produced; only the hand-over runs on the UI thread.
            std::string text = answer ? answer_json_text(answer.value()) : answer.error();
            bool ok = answer.ok();
            post_to_ui([held_reply, held_js, text = std::move(text), ok] {
                if (ok) {
                    GObjectPtr<JSCValue> value(jsc_value_new_string(held_js.get(), text.c_str()));
                    webkit_script_message_reply_return_value(held_reply.get(), value.get());
                } else {
                    webkit_script_message_reply_return_error_message(held_reply.get(), text.c_str());
                }
            });
        });
    }

    // ---- the application's scheme: the embedded assets and the bulk endpoint ------------

    static void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
        static_cast<Native*>(data)->serve(request);
    }

    void serve(WebKitURISchemeRequest* request) {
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

    // A call whose request or answer may be large: a command carrying a project document, or a
    // plug-in operation answering bytes. The name is the URL's only part; the arguments travel in
    // the body (see BulkBody), so no path ever appears in a URL. The same table, grants and scope
    // apply as to the message path. The body is read and the arguments put together on a
    // worker; a command runs from there, a plug-in operation on the UI thread as always.
    void serve_bulk(WebKitURISchemeRequest* request, std::string encoded_name) {
        const char* method = webkit_uri_scheme_request_get_http_method(request);
        if (!method || std::string_view(method) != "POST") {
            finish_with(request, 405, "", "text/plain");
            return;
        }
        GCharPtr decoded(g_uri_unescape_string(encoded_name.c_str(), nullptr));
        std::string name = decoded ? decoded.get() : "";
        auto held = std::shared_ptr<WebKitURISchemeRequest>(ref_object(request).release(), GObjectUnref{});
        auto body = std::shared_ptr<GInputStream>(webkit_uri_scheme_request_get_http_body(request),
                                                  GObjectUnref{}); // transfer full
        std::size_t expected = 0;
        if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request))
            expected = static_cast<std::size_t>(std::max<goffset>(
                soup_message_headers_get_content_length(headers), 0));
        Responder respond = answer_once(name, bulk_responder(held));
        // The worker holds nothing of the shell's but what it shares: the shell may be gone by
        // the time it runs.
        auto work = [body, expected, name, respond, commands = commands, pending = pending,
                     hold = pending->hold(), alive = std::weak_ptr<int>(alive), self = this]() mutable {
            auto args = bulk_args(read_bulk_body(body.get(), expected));
            if (!is_plugin_call(name)) {
                run_command(commands, *pending, std::move(name), std::move(args), std::move(respond));
                return;
            }
            post_to_ui([alive, self, name = std::move(name), args = std::move(args), respond] {
                if (alive.lock()) self->plugins.call(name, args, respond);
            });
        };
        if (background)
            background(std::move(work));
        else
            work();
    }

    // ---- events to the page -------------------------------------------------------------

    void schedule_flush() {
        post_to_ui([this] { flush_events(); });
    }

    void flush_events() {
        if (auto dropped = event_path->take_dropped())
            std::fprintf(stderr, "dropped %llu events: the page did not take them in time\n",
                         static_cast<unsigned long long>(dropped));
        if (!view) return;
        bool more = false;
        std::string batch = event_path->take_batch(4 << 20, more);
        if (!batch.empty()) {
            std::string script = "window.__vantorHost&&window.__vantorHost.deliver(" + batch + ")";
            webkit_web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()),
                                                nullptr, nullptr, nullptr, nullptr, nullptr);
        }
        if (more) schedule_flush();
    }

    // ---- window ----------------------------------------------------------------------------

    // A close asked by the window manager. While the page intercepts closes it asks about
    // unsaved work first and closes the window itself; but a page that cannot answer (hung, its
    // web process gone, never ready) must not keep the window open.
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
        auto* self = static_cast<Native*>(data);
        if (!self->intercept_close) return FALSE;
        auto decision = self->close_requests.request(self->page_running, self->page_ready);
        if (decision.close_now) {
            self->forced_close = true;
            return FALSE;
        }
        self->event_path->emit("window-close-requested", {{"id", decision.id}});
        struct Deadline {
            std::weak_ptr<int> alive;
            Native* self;
            std::uint64_t id;
        };
        g_timeout_add_full(
            G_PRIORITY_DEFAULT, static_cast<guint>(CloseRequests::deadline.count()),
            [](gpointer p) -> gboolean {
                auto* deadline = static_cast<Deadline*>(p);
                Native* self = deadline->self;
                if (deadline->alive.lock() && self->close_requests.overdue(deadline->id) &&
                    self->window_widget) {
                    std::fprintf(stderr, "the page did not take the request to close in time; "
                                         "closing without it\n");
                    self->forced_close = true;
                    gtk_widget_destroy(self->window_widget);
                }
                return G_SOURCE_REMOVE;
            },
            new Deadline{self->alive, self, decision.id},
            [](gpointer p) { std::unique_ptr<Deadline>(static_cast<Deadline*>(p)); });
        return TRUE;
    }

    static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
        auto* self = static_cast<Native*>(data);
        std::fprintf(stderr, "the page's web process ended\n");
        self->page_running = false;
        self->page_ready = false;
        self->event_path->set_ready(false);
    }

    static void on_destroy(GtkWidget*, gpointer data) {
        auto* self = static_cast<Native*>(data);
        self->view = nullptr;
        self->window_widget = nullptr;
        gtk_main_quit();
    }

    // The web view asks to close (a WebDriver session ending, or the page's window.close()):
    // the window goes with it, and so the application.
    static void on_view_close(WebKitWebView*, gpointer data) {
        auto* self = static_cast<Native*>(data);
        if (self->window_widget) gtk_widget_destroy(self->window_widget);
    }

    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
        // A new document has no listeners yet: hold events until it says it is ready.
        if (event != WEBKIT_LOAD_STARTED) return;
        auto* self = static_cast<Native*>(data);
        self->page_ready = false;
        self->page_running = true; // a new load starts a new web process if the last one ended
        self->event_path->set_ready(false);
    }

    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer data) {
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
            type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
            return FALSE;
        auto* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        WebKitURIRequest* request = webkit_navigation_action_get_request(action);
        const char* uri = webkit_uri_request_get_uri(request);
        NavigationRequest nav{uri ? uri : "",
                              type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION,
                              (webkit_navigation_action_get_modifiers(action) &
                               (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) != 0,
                              (webkit_navigation_action_get_modifiers(action) &
                               (GDK_META_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK)) != 0,
                              webkit_navigation_action_is_user_gesture(action) != 0};
        switch (decide_navigation(nav, origin_prefix)) {
        case NavigationVerdict::follow:
            return FALSE;
        case NavigationVerdict::open_outside:
            if (auto& opener = static_cast<Native*>(data)->link_opener) opener(nav.uri);
            webkit_policy_decision_ignore(decision);
            return TRUE;
        case NavigationVerdict::refuse:
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        return FALSE;
    }

#ifdef VANTOR_TEST_HOOKS
    // Benchmarks ask for a report of every stall of the UI thread's main loop longer than 10 ms
    // (environment variable VANTOR_REPORT_UI_STALLS, testing builds only).
    static void watch_ui_stalls() {
        if (!g_getenv("VANTOR_REPORT_UI_STALLS")) return;
        static gint64 last = g_get_monotonic_time();
        g_timeout_add(1, [](gpointer) -> gboolean {
            gint64 now = g_get_monotonic_time();
            if (now - last > 10000) std::fprintf(stderr, "ui stall %.1f ms\n", (now - last) / 1000.0);
            last = now;
            return G_SOURCE_CONTINUE;
        }, nullptr);
    }

    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
        auto* self = static_cast<Native*>(data);
        WebKitApplicationInfo* info = webkit_application_info_new();
        webkit_application_info_set_name(info, self->app_identity.product_name.c_str());
        webkit_application_info_set_version(info, 0, 1, 5);
        webkit_automation_session_set_application_info(session, info);
        webkit_application_info_unref(info);
        g_signal_connect(session, "create-web-view",
                         G_CALLBACK(+[](WebKitAutomationSession*, gpointer d) -> WebKitWebView* {
                             return static_cast<Native*>(d)->view;
                         }),
                         self);
    }
#endif

    void load_icons(const Context& context) {
        GList* list = nullptr;
        for (const auto& png : context.icons) {
            GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
            if (gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(png.data()),
                                        png.size(), nullptr) &&
                gdk_pixbuf_loader_close(loader.get(), nullptr)) {
                if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get()))
                    list = g_list_append(list, g_object_ref(pixbuf));
            }
        }
        if (list) gtk_window_set_icon_list(GTK_WINDOW(window_widget), list);
        g_list_free_full(list, g_object_unref);
    }

    Result<Unit> open(const Context& context) {
        app_identity = context.identity;
        g_set_prgname(app_identity.identifier.c_str());
        g_set_application_name(app_identity.product_name.c_str());

        std::string webview_data = data_dir() + "/webview";
        std::string webview_cache = cache_dir() + "/webview";
        GObjectPtr<WebKitWebsiteDataManager> data_manager(WEBKIT_WEBSITE_DATA_MANAGER(
            g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", webview_data.c_str(),
                         "base-cache-directory", webview_cache.c_str(), nullptr)));
        web_context = webkit_web_context_new_with_website_data_manager(data_manager.get());
        webkit_web_context_register_uri_scheme(web_context, scheme_name, on_scheme_request, this, nullptr);
        WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
        webkit_security_manager_register_uri_scheme_as_secure(security, scheme_name);
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme_name);
#ifdef VANTOR_TEST_HOOKS
        if (options.automation) {
            webkit_web_context_set_automation_allowed(web_context, TRUE);
            g_signal_connect(web_context, "automation-started", G_CALLBACK(on_automation_started), this);
        }
#endif

        WebKitUserContentManager* content = webkit_user_content_manager_new();
        g_signal_connect(content, "script-message-with-reply-received::vantor",
                         G_CALLBACK(on_script_message), this);
        webkit_user_content_manager_register_script_message_handler_with_reply(content, "vantor", nullptr);

        view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context,
                                            "user-content-manager", content,
                                            "is-controlled-by-automation", options.automation ? TRUE : FALSE,
                                            nullptr));
        g_object_unref(content); // the view holds it
        WebKitSettings* settings = webkit_web_view_get_settings(view);
        webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
#ifdef VANTOR_TEST_HOOKS
        webkit_settings_set_enable_developer_extras(settings, TRUE);
        webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
#endif
        g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
        g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
        g_signal_connect(view, "close", G_CALLBACK(on_view_close), this);
        g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);

        window_widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_title(GTK_WINDOW(window_widget), context.window.title.c_str());
        gtk_window_set_role(GTK_WINDOW(window_widget), context.window.label.c_str());
        gtk_window_set_default_size(GTK_WINDOW(window_widget), context.window.width, context.window.height);
        gtk_window_set_decorated(GTK_WINDOW(window_widget), context.window.decorations);
        gtk_window_set_resizable(GTK_WINDOW(window_widget), context.window.resizable);
        load_icons(context);
        gtk_container_add(GTK_CONTAINER(window_widget), GTK_WIDGET(view));
        g_signal_connect(window_widget, "delete-event", G_CALLBACK(on_delete), this);
        g_signal_connect(window_widget, "destroy", G_CALLBACK(on_destroy), this);

        event_path->attach([this] { schedule_flush(); });
        plugins.attach(*this);
        if (setup) setup(event_path);

        std::string page = std::string(origin_prefix) + context.window.page;
        webkit_web_view_load_uri(view, page.c_str());
#ifdef VANTOR_TEST_HOOKS
        watch_ui_stalls();
#endif
        gtk_widget_show_all(window_widget);
        gtk_widget_grab_focus(GTK_WIDGET(view));
        return Unit{};
    }
};

Shell::Shell(ShellOptions options) : native_(std::make_unique<Native>()) {
    native_->options = options;
    // The shell's own plug-ins; the application adds the others.
    native_->plugins.add(std::make_unique<AppPlugin>());
    native_->plugins.add(std::make_unique<PathPlugin>(desktop_user_dirs()));
    native_->plugins.add(std::make_unique<EventPlugin>());
    native_->plugins.add(make_window_plugin());
    native_->plugins.add(make_webview_plugin());
}

Shell::~Shell() {
    // Services go on emitting events until the runtime stops: they must no longer reach the shell.
    native_->event_path->attach(nullptr);
    native_->alive.reset();
    if (native_->web_context) g_object_unref(native_->web_context);
}

void Shell::add_plugin(std::unique_ptr<Plugin> plugin) { native_->plugins.add(std::move(plugin)); }
void Shell::set_setup_hook(SetupHook hook) { native_->setup = std::move(hook); }
void Shell::set_command_handler(CommandHandler handler) { native_->commands = std::move(handler); }
void Shell::set_background_executor(BackgroundExecutor executor) {
    native_->background = std::move(executor);
}

Result<Unit> Shell::run(const Context& context) {
    if (!gtk_init_check(nullptr, nullptr)) return Error{"cannot open the display"};
    auto opened = native_->open(context);
    if (!opened) return opened;
    gtk_main();
    native_->event_path->attach(nullptr);
    // The window is gone; commands still at work (a save) finish before the application ends.
    if (!native_->pending->wait_idle(finish_limit))
        std::fprintf(stderr, "commands still running after %lld s; ending without them\n",
                     static_cast<long long>(finish_limit.count()));
    return Unit{};
}

bool Shell::closed_by_force() const { return native_->forced_close; }

} // namespace vantor::shell
