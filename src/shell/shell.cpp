// The desktop shell put together: the window, the application's scheme and the page bridge, the
// plug-in registry, and the services the plug-ins see.
#include "shell/shell.hpp"

#include "common/report.hpp"
#include "common/user_dirs.hpp"
#include "common/version.hpp"
#include "shell/bridge.hpp"
#include "shell/gobject_ptr.hpp"
#include "shell/gtk_services.hpp"
#include "shell/plugin_registry.hpp"
#include "shell/plugins/app/app_plugin.hpp"
#include "shell/plugins/event/event_plugin.hpp"
#include "shell/plugins/path/path_plugin.hpp"
#include "shell/plugins/webview/webview_plugin.hpp"
#include "shell/plugins/window/window_plugin.hpp"
#include "shell/scheme.hpp"
#include "shell/settings_backend.hpp"
#include "shell/single_instance.hpp"
#include "shell/window.hpp"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace vantor::shell {

namespace {

// How long the application waits, once its window is gone, for commands still at work (a save).
constexpr std::chrono::seconds finish_limit{30};

} // namespace

// The services every plug-in sees. Member order matters: the bridge is built on the registry, and
// the scheme and window callbacks capture this and reach the bridge and the other members when
// called. Members are destroyed in reverse order.
struct Shell::Native final : GtkServices {
    ShellOptions options;
    PluginRegistry plugins;
    Bridge bridge{plugins};
    BackgroundExecutor background;
    // Bulk requests are routed through the bridge's worker route. Each one holds a pending count
    // and runs through in_background, which means on the executor if one is set, otherwise inline.
    SchemeHandler scheme{bridge.worker_route(), [this] { return bridge.hold_pending(); },
                         [this](std::function<void()> work) { in_background(std::move(work)); }};
    MainWindow main_window{MainWindow::Events{
        [this](std::uint64_t id) {
            // A window-manager close is turned into an event carrying an id. The page answers
            // through the window plug-in's acknowledge_close with that same id.
            bridge.events()->emit("window-close-requested", {{"id", id}});
        },
        [this] { return bridge.page_ready(); }, [this] { bridge.page_loading(); },
        [this](const std::string& uri) {
            // Links are dropped until a plug-in installs an opener with set_link_opener.
            if (link_opener) link_opener(uri);
        },
        [this] {
            // The window is gone, so the bridge stops delivering to a view.
            bridge.deliver_to(nullptr);
            // A later start with the same project, while commands finish, opens an editor again.
            instance_listener.reset();
        }}};
    SetupHook setup;
    std::string instance_socket;
    std::unique_ptr<InstanceListener> instance_listener;
    Identity app_identity;
    GObjectPtr<WebKitWebContext> web_context;
    std::function<void(const std::string&)> link_opener;

    // ---- services for plug-ins ------------------------------------------------------------

    const Identity& identity() const override { return app_identity; }
    GtkWindow* window() const override { return main_window.window(); }
    WebKitWebView* web_view() const override { return main_window.view(); }
    void show_project(const std::string& path) override {
        std::string socket = path.empty() ? std::string() : shell::instance_socket(path);
        // An empty path maps to an empty socket. If the socket is unchanged, or the window is
        // gone, nothing changes; otherwise the old listener is dropped before the new one is made.
        if (socket == instance_socket || !main_window.window()) return;
        instance_listener.reset();
        instance_socket = std::move(socket);
        listen_for_instances();
    }
    void listen_for_instances() {
        // With an empty socket nothing listens. Otherwise a later start with the same project
        // brings this window forward.
        if (!instance_socket.empty())
            instance_listener = std::make_unique<InstanceListener>(
                instance_socket, [this] { main_window.present(); });
    }
    EventSink& events() override { return *bridge.events(); }
    void in_background(std::function<void()> work) override {
        // background holds the executor given by set_background_executor. Without one, the work
        // runs inline on the caller's thread.
        if (background)
            background(std::move(work));
        else
            work();
    }
    void set_intercept_close(bool on) override { main_window.set_intercept_close(on); }
    void acknowledge_close(std::uint64_t id) override { main_window.acknowledge_close(id); }
    void set_link_opener(std::function<void(const std::string&)> opener) override {
        link_opener = std::move(opener);
    }
    std::string config_dir() const override {
        // The one rule the pass-phrase setting is read by; "" when no base directory is known.
        auto dir = config_directory();
        return dir ? dir->string() : std::string();
    }
    std::string data_dir() const override { return user_dir(g_get_user_data_dir()); }
    std::string local_data_dir() const override { return user_dir(g_get_user_data_dir()); }
    std::string cache_dir() const override { return user_dir(g_get_user_cache_dir()); }
    std::string log_dir() const override { return user_dir(g_get_user_state_dir()) + "/logs"; }
    std::string user_dir(const char* base) const {
        // For example, base "/data" with identifier "org.x" gives "/data/org.x"; the webview and
        // window files are kept beneath the data directory.
        return std::string(base) + "/" + app_identity.identifier;
    }

#ifdef VANTOR_TEST_HOOKS
    // Benchmarks ask for a report of every stall of the UI thread's main loop longer than 10 ms
    // (environment variable VANTOR_REPORT_UI_STALLS, testing builds only).
    static void watch_ui_stalls() {
        // Only active when the variable is set. A 1 ms timer records when it last ran, in
        // microseconds. A gap above 10000 means the loop was blocked, so a 25 ms gap prints "ui
        // stall 25.0 ms".
        if (!g_getenv("VANTOR_REPORT_UI_STALLS")) return;
        static gint64 last = g_get_monotonic_time();
        g_timeout_add(
            1,
            [](gpointer) -> gboolean {
                gint64 now = g_get_monotonic_time();
                if (now - last > 10000) {
                    char line[48];
                    std::snprintf(line, sizeof line, "ui stall %.1f ms", (now - last) / 1000.0);
                    print_line(stderr, line);
                }
                last = now;
                return G_SOURCE_CONTINUE;
            },
            nullptr);
    }

    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                      gpointer data) {
        // Tells the automation session the product name and version. Any web view the session asks
        // to create is answered with the existing main view.
        auto* self = static_cast<Native*>(data);
        WebKitApplicationInfo* info = webkit_application_info_new();
        webkit_application_info_set_name(info, self->app_identity.product_name.c_str());
        webkit_application_info_set_version(info, version_major, version_minor, version_patch);
        webkit_automation_session_set_application_info(session, info);
        webkit_application_info_unref(info);
        g_signal_connect(session, "create-web-view",
                         G_CALLBACK(+[](WebKitAutomationSession*, gpointer d) -> WebKitWebView* {
                             return static_cast<Native*>(d)->main_window.view();
                         }),
                         self);
    }
#endif

    Result<Unit> open(const Context& context) {
        // The identity is set first because data_dir and cache_dir are built from its identifier.
        app_identity = context.identity;
        g_set_prgname(app_identity.identifier.c_str());
        g_set_application_name(app_identity.product_name.c_str());

        std::string webview_data = data_dir() + "/webview";
        std::string webview_cache = cache_dir() + "/webview";
        GObjectPtr<WebKitWebsiteDataManager> data_manager(WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(
            WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", webview_data.c_str(),
            "base-cache-directory", webview_cache.c_str(), nullptr)));
        // The context keeps the website data under the application's own directories, and the app
        // scheme is registered on it before any view exists.
        web_context.reset(webkit_web_context_new_with_website_data_manager(data_manager.get()));
        scheme.register_in(web_context.get());
#ifdef VANTOR_TEST_HOOKS
        if (options.automation) {
            webkit_web_context_set_automation_allowed(web_context.get(), TRUE);
            g_signal_connect(web_context.get(), "automation-started",
                             G_CALLBACK(on_automation_started), this);
        }
#endif

        GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
        // The bridge listens on the content manager before the window's view is created with it.
        bridge.listen_to(content.get());
        main_window.create(context, web_context.get(), content.get(), options.automation,
                           data_dir() + "/window.json");
        listen_for_instances();
#ifdef VANTOR_TEST_HOOKS
        WebKitSettings* settings = webkit_web_view_get_settings(main_window.view());
        webkit_settings_set_enable_developer_extras(settings, TRUE);
        webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
#endif
        bridge.deliver_to(main_window.view());

        // Plug-ins are attached only once the window and view exist, so window() and web_view()
        // are non-null when they first look. The setup hook runs next, and the page is loaded
        // last.
        plugins.attach(*this);
        if (setup) setup(bridge.events());

        main_window.show(std::string(origin_prefix) + context.window.page);
#ifdef VANTOR_TEST_HOOKS
        watch_ui_stalls();
#endif
        return Unit{};
    }
};

Shell::Shell(ShellOptions options) : native_(std::make_unique<Native>()) {
    // The shell's own plug-ins are registered at construction, before the application adds its
    // own.
    native_->options = options;
    // The shell's own plug-ins; the application adds the others.
    native_->plugins.add(std::make_unique<AppPlugin>());
    native_->plugins.add(std::make_unique<PathPlugin>(desktop_user_dirs()));
    native_->plugins.add(std::make_unique<EventPlugin>());
    native_->plugins.add(make_window_plugin());
    native_->plugins.add(make_webview_plugin());
}

Shell::~Shell() = default;

void Shell::add_plugin(std::unique_ptr<Plugin> plugin) { native_->plugins.add(std::move(plugin)); }
void Shell::set_setup_hook(SetupHook hook) { native_->setup = std::move(hook); }
void Shell::set_command_handler(CommandHandler handler) {
    native_->bridge.set_command_handler(std::move(handler));
}
void Shell::set_instance_socket(std::string socket) {
    native_->instance_socket = std::move(socket);
}
void Shell::set_background_executor(BackgroundExecutor executor) {
    // The executor is copied for the scheme and in_background, and the original is moved into the
    // registry.
    native_->background = executor;
    native_->plugins.set_background(std::move(executor));
}

Result<Unit> Shell::run(const Context& context) {
    // The backend must be chosen before GTK initialises, and gtk_main blocks until the main loop
    // quits. After that the bridge waits at most finish_limit for commands still running.
    choose_settings_backend();
    if (!gtk_init_check(nullptr, nullptr)) return Error{"cannot open the display"};
    auto opened = native_->open(context);
    if (!opened) return opened;
    gtk_main();
    // The window is gone; commands still at work (a save) finish before the application ends.
    if (!native_->bridge.finish(finish_limit))
        print_line(stderr, "commands still running after " + std::to_string(finish_limit.count()) +
                               " s; ending without them");
    return Unit{};
}

// Answered by the main window, which tracks how it was closed.
bool Shell::closed_by_force() const { return native_->main_window.closed_by_force(); }

} // namespace vantor::shell
