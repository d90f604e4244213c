#include "shell/window.hpp"

#include "shell/gobject_ptr.hpp"
#include "shell/navigation.hpp"
#include "shell/scheme.hpp"

namespace vantor::shell {

void MainWindow::create(const Context& context, WebKitWebContext* web_context,
                        WebKitUserContentManager* content, bool automation) {
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context,
                                         "user-content-manager", content,
                                         "is-controlled-by-automation", automation ? TRUE : FALSE,
                                         nullptr));
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(view_, "close", G_CALLBACK(on_view_close), this);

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

gboolean MainWindow::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* self = static_cast<MainWindow*>(data);
    if (!self->intercept_close_) return FALSE;
    // The page asks about unsaved work first and closes the window itself.
    if (self->events_.close_requested) self->events_.close_requested();
    return TRUE;
}

void MainWindow::on_destroy(GtkWidget*, gpointer data) {
    auto* self = static_cast<MainWindow*>(data);
    self->view_ = nullptr;
    self->widget_ = nullptr;
    gtk_main_quit();
}

// The web view asks to close (a WebDriver session ending, or the page's window.close()): the
// window goes with it, and so the application.
void MainWindow::on_view_close(WebKitWebView*, gpointer data) {
    auto* self = static_cast<MainWindow*>(data);
    if (self->widget_) gtk_widget_destroy(self->widget_);
}

void MainWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<MainWindow*>(data);
    if (event == WEBKIT_LOAD_STARTED && self->events_.page_loading) self->events_.page_loading();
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
