// GTK 3 + WebKitGTK implementation of the shell: window, web view, the application's own URI
// scheme, the page bridge and the event path.
#include "shell/shell.hpp"

#include "shell/assets.hpp"
#include "shell/bridge_events.hpp"
#include "shell/event_plugin.hpp"
#include "shell/gobject_ptr.hpp"
#include "shell/info_plugins.hpp"
#include "shell/main_thread.hpp"
#include "shell/native_plugins.hpp"
#include "shell/navigation.hpp"
#include "shell/path_plugin.hpp"
#include "shell/plugin.hpp"
#include "shell/plugin_registry.hpp"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>

namespace vantor::shell {

namespace {

constexpr const char* scheme_name = "app";
constexpr const char* origin_prefix = "app://localhost/";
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

    // ---- services for plug-ins ------------------------------------------------------------

    const Identity& identity() const override { return app_identity; }
    GtkWindow* window() const override { return GTK_WINDOW(window_widget); }
    WebKitWebView* web_view() const override { return view; }
    EventSink& events() override { return *event_path; }
    void set_intercept_close(bool on) override { intercept_close = on; }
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

    // Routes one call: plug-in operations to their plug-in, everything else to the program's
    // command handler. Answers exactly once.
    void route(std::string name, nlohmann::json args, Responder respond) {
        if (name.rfind("plugin:", 0) == 0) {
            plugins.call(name, args, std::move(respond));
            return;
        }
        if (!commands || !commands(name, std::move(args), respond))
            respond(Error{"command " + name + " not found"});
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
            std::string text = answer ? answer.value().dump(-1, ' ', false,
                                                            nlohmann::json::error_handler_t::replace)
                                      : answer.error();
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

    // A command whose request or answer may be large. The request body is one line of JSON,
    // {"args": the other arguments, "bulkKey": name}, then the raw UTF-8 bytes of the largest string
    // argument; a string answer goes back as raw bytes too. The body is read, the arguments put
    // together, the command run and its answer serialised on a worker: the UI thread only hands
    // the request over and finishes the response, and no whole document is ever parsed or
    // escaped as JSON.
    void serve_bulk(WebKitURISchemeRequest* request, std::string encoded_name) {
        const char* method = webkit_uri_scheme_request_get_http_method(request);
        if (!method || std::string_view(method) != "POST") {
            finish_with(request, 405, "", "text/plain");
            return;
        }
        GCharPtr name(g_uri_unescape_string(encoded_name.c_str(), nullptr));
        auto held = std::shared_ptr<WebKitURISchemeRequest>(ref_object(request).release(), GObjectUnref{});
        auto body = std::shared_ptr<GInputStream>(webkit_uri_scheme_request_get_http_body(request),
                                                  GObjectUnref{}); // transfer full
        auto work = [this, held, body, name = std::string(name ? name.get() : "")]() mutable {
            run_bulk(held, read_all(body.get()), std::move(name));
        };
        if (background)
            background(std::move(work));
        else
            work();
    }

    static std::string read_all(GInputStream* stream) {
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

    void run_bulk(std::shared_ptr<WebKitURISchemeRequest> request, std::string body, std::string name) {
        auto newline = body.find('\n');
        auto head = nlohmann::json::parse(body.substr(0, newline), nullptr, false);
        nlohmann::json args = nlohmann::json::object();
        if (head.is_object() && head.contains("args") && head["args"].is_object()) args = std::move(head["args"]);
        if (newline != std::string::npos && head.is_object() && head.contains("bulkKey") &&
            head["bulkKey"].is_string()) {
            body.erase(0, newline + 1);
            args[head["bulkKey"].get<std::string>()] = std::move(body);
        }
        Responder respond = [request](Result<nlohmann::json> answer) {
            // A successful answer starts with one character saying how the rest reads: "T" raw
            // text, "J" JSON. An error is its plain text.
            bool ok = answer.ok();
            std::string payload;
            if (!ok) {
                payload = answer.error();
            } else if (answer.value().is_string()) {
                auto& text = answer.value().get_ref<std::string&>();
                text.insert(text.begin(), 'T');
                payload = std::move(text);
            } else {
                payload = "J" + answer.value().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            }
            post_to_ui([request, ok, payload = std::move(payload)]() mutable {
                finish_with(request.get(), ok ? 200 : 422, std::move(payload), "text/plain; charset=utf-8");
            });
        };
        if (name.rfind("plugin:", 0) == 0 || !commands || !commands(name, std::move(args), respond))
            respond(Error{"command " + name + " not found"});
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

    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
        auto* self = static_cast<Native*>(data);
        if (!self->intercept_close) return FALSE;
        // The page asks about unsaved work first and closes the window itself.
        self->event_path->emit("window-close-requested", nullptr);
        return TRUE;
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
        if (event == WEBKIT_LOAD_STARTED) static_cast<Native*>(data)->event_path->set_ready(false);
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
    return Unit{};
}

} // namespace vantor::shell
