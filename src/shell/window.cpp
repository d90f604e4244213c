#include "shell/window.hpp"

#include "common/report.hpp"
#include "shell/gobject_ptr.hpp"
#include "shell/navigation.hpp"
#include "shell/scheme.hpp"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <cstdio>
#include <memory>

namespace vantor::shell {

namespace {

// The page's own background (--window-bg of the page's style sheet): the window shows it before
// the page's first paint, never a white flash.
constexpr GdkRGBA page_background{17 / 255.0, 17 / 255.0, 17 / 255.0, 1};
constexpr char window_css[] = "window { background-color: #111111; }";

} // namespace

// One close request's wait for the page's acknowledgement.
struct MainWindow::CloseDeadline {
    std::weak_ptr<int> alive;
    MainWindow* self;
    std::uint64_t id;
};

void MainWindow::create(const Context& context, WebKitWebContext* web_context,
                        WebKitUserContentManager* content, bool automation,
                        std::string state_file) {
    view_ = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager",
                     content, "is-controlled-by-automation", automation ? TRUE : FALSE, nullptr));
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    // The page is canvas drawing read back often (hit tests, the heatmap image): composited, each
    // canvas lives in GL and every read or upload waits on it, several times slower (measured by
    // bench/heatmap; a 60 m x 40 m heatmap redraw went from ~29 ms to ~2 ms without it).
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(view_, "close", G_CALLBACK(on_view_close), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
    webkit_web_view_set_background_color(view_, &page_background);
    g_signal_connect(view_, "notify::title", G_CALLBACK(on_page_title), this);

    widget_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(widget_);
    product_name_ = context.window.title;
    gtk_window_set_title(window, product_name_.c_str());
    gtk_window_set_role(window, context.window.label.c_str());
    state_file_ = std::move(state_file);
    state_ = {context.window.width, context.window.height, false};
    if (!state_file_.empty())
        if (auto kept = read_window_state(state_file_); kept && context.window.resizable)
            state_ = *kept;
    gtk_window_set_default_size(window, state_.width, state_.height);
    if (state_.maximized) gtk_window_maximize(window);
    GObjectPtr<GtkCssProvider> css(gtk_css_provider_new());
    gtk_css_provider_load_from_data(css.get(), window_css, -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget_),
                                   GTK_STYLE_PROVIDER(css.get()),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    gtk_window_set_decorated(window, context.window.decorations);
    gtk_window_set_resizable(window, context.window.resizable);
    load_icons(context);
    gtk_container_add(GTK_CONTAINER(widget_), GTK_WIDGET(view_));
    g_signal_connect(widget_, "delete-event", G_CALLBACK(on_delete), this);
    g_signal_connect(widget_, "destroy", G_CALLBACK(on_destroy), this);
    g_signal_connect(widget_, "configure-event", G_CALLBACK(on_configure), this);
    g_signal_connect(widget_, "window-state-event", G_CALLBACK(on_window_state), this);
}

void MainWindow::present() {
    if (!widget_) return;
    guint32 time = GDK_CURRENT_TIME;
#ifdef GDK_WINDOWING_X11
    // A window manager that prevents focus stealing wants a real time for the request.
    GdkWindow* gdk_window = gtk_widget_get_window(widget_);
    if (gdk_window && GDK_IS_X11_WINDOW(gdk_window)) time = gdk_x11_get_server_time(gdk_window);
#endif
    gtk_window_present_with_time(GTK_WINDOW(widget_), time);
}

// The size kept is the restored window's: a maximised window's size says nothing about it.
gboolean MainWindow::on_configure(GtkWidget* widget, GdkEvent*, gpointer data) {
    auto* self = static_cast<MainWindow*>(data);
    GtkWindow* window = GTK_WINDOW(widget);
    GdkWindow* gdk_window = gtk_widget_get_window(widget);
    auto state = gdk_window ? gdk_window_get_state(gdk_window) : GdkWindowState(0);
    if (!gtk_window_is_maximized(window) &&
        !(state & (GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_ICONIFIED)))
        gtk_window_get_size(window, &self->state_.width, &self->state_.height);
    return FALSE;
}

gboolean MainWindow::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    auto* self = static_cast<MainWindow*>(data);
    if (event->changed_mask & GDK_WINDOW_STATE_MAXIMIZED)
        self->state_.maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    return FALSE;
}

void MainWindow::keep_state() {
    if (!state_file_.empty() && !write_window_state(state_file_, state_))
        print_line(stderr, "the window's size could not be kept for the next start");
}

// The page names the open project in its document title; the window shows it.
void MainWindow::on_page_title(WebKitWebView* view, GParamSpec*, gpointer data) {
    auto* self = static_cast<MainWindow*>(data);
    if (!self->widget_) return;
    const char* title = webkit_web_view_get_title(view);
    gtk_window_set_title(GTK_WINDOW(self->widget_),
                         title && *title ? title : self->product_name_.c_str());
}

void MainWindow::show(const std::string& uri) {
    webkit_web_view_load_uri(view_, uri.c_str());
    gtk_widget_show_all(widget_);
    gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void MainWindow::load_icons(const Context& context) {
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
    if (list) gtk_window_set_icon_list(GTK_WINDOW(widget_), list);
    g_list_free_full(list, g_object_unref);
}

// A close asked by the window manager. While the page intercepts closes it asks about unsaved
// work first and closes the window itself; but a page that cannot answer (hung, its web process
// gone, never ready) must not keep the window open.
gboolean MainWindow::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* self = static_cast<MainWindow*>(data);
    if (!self->intercept_close_) return FALSE;
    bool ready = self->events_.page_ready && self->events_.page_ready();
    auto decision = self->close_requests_.request(self->page_running_, ready);
    if (decision.close_now) {
        self->forced_close_ = true;
        return FALSE;
    }
    if (self->events_.close_requested) self->events_.close_requested(decision.id);
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(CloseRequests::deadline.count()), on_close_deadline,
        new CloseDeadline{self->alive_, self, decision.id},
        [](gpointer p) { std::unique_ptr<CloseDeadline>(static_cast<CloseDeadline*>(p)); });
    return TRUE;
}

gboolean MainWindow::on_close_deadline(gpointer data) {
    auto* deadline = static_cast<CloseDeadline*>(data);
    MainWindow* self = deadline->self;
    if (deadline->alive.lock() && self->close_requests_.overdue(deadline->id) && self->widget_) {
        print_line(stderr, "the page did not take the request to close in time; "
                           "closing without it");
        self->forced_close_ = true;
        // A page that cannot answer may be spinning: its web process would outlive the window,
        // burning a core, until it noticed it was orphaned. End it with the window.
        if (self->view_) webkit_web_view_terminate_web_process(self->view_);
        gtk_widget_destroy(self->widget_);
    }
    return G_SOURCE_REMOVE;
}

void MainWindow::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                           gpointer data) {
    auto* self = static_cast<MainWindow*>(data);
    print_line(stderr, "the page's web process ended");
    self->page_running_ = false;
    if (self->events_.page_loading) self->events_.page_loading();
}

void MainWindow::on_destroy(GtkWidget*, gpointer data) {
    auto* self = static_cast<MainWindow*>(data);
    self->keep_state();
    self->view_ = nullptr;
    self->widget_ = nullptr;
    if (self->events_.gone) self->events_.gone();
    gtk_main_quit();
}

// The web view asks to close (a WebDriver session ending, or the page's window.close()): the
// window goes with it, and so the application.
void MainWindow::on_view_close(WebKitWebView*, gpointer data) {
    auto* self = static_cast<MainWindow*>(data);
    if (self->widget_) gtk_widget_destroy(self->widget_);
}

void MainWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event != WEBKIT_LOAD_STARTED) return;
    auto* self = static_cast<MainWindow*>(data);
    self->page_running_ = true; // a new load starts a new web process if the last one ended
    if (self->events_.page_loading) self->events_.page_loading();
}

gboolean MainWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                      WebKitPolicyDecisionType type, gpointer data) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    auto* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(request);
    guint modifiers = webkit_navigation_action_get_modifiers(action);
    NavigationRequest nav{uri ? uri : "", type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION,
                          (modifiers & (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) != 0,
                          (modifiers & (GDK_META_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK)) != 0,
                          webkit_navigation_action_is_user_gesture(action) != 0};
    switch (decide_navigation(nav, origin_prefix)) {
    case NavigationVerdict::follow:
        return FALSE;
    case NavigationVerdict::open_outside:
        if (auto& open = static_cast<MainWindow*>(data)->events_.open_outside) open(nav.uri);
        webkit_policy_decision_ignore(decision);
        return TRUE;
    case NavigationVerdict::refuse:
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    return FALSE;
}

} // namespace vantor::shell
