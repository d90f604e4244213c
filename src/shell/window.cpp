#include "shell/window.hpp"

#include "common/report.hpp"
#include "shell/gobject_ptr.hpp"
#include "shell/navigation.hpp"
#include "shell/scheme.hpp"

#include <cstdio>
#include <memory>

namespace vantor::shell {

// One close request's wait for the page's acknowledgement.
struct MainWindow::CloseDeadline {
    std::weak_ptr<int> alive;
    MainWindow* self;
    std::uint64_t id;
};

void MainWindow::create(const Context& context, WebKitWebContext* web_context,
                        WebKitUserContentManager* content, bool automation) {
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

    widget_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(widget_);
    gtk_window_set_title(window, context.window.title.c_str());
    gtk_window_set_role(window, context.window.label.c_str());
    gtk_window_set_default_size(window, context.window.width, context.window.height);
    gtk_window_set_decorated(window, context.window.decorations);
    gtk_window_set_resizable(window, context.window.resizable);
    load_icons(context);
    gtk_container_add(GTK_CONTAINER(widget_), GTK_WIDGET(view_));
    g_signal_connect(widget_, "delete-event", G_CALLBACK(on_delete), this);
    g_signal_connect(widget_, "destroy", G_CALLBACK(on_destroy), this);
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
