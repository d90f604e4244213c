// The one window and the web view in it: its look from the context, closing (straight away, or
// asked of the page first), and where the page may navigate.
#pragma once

#include "shell/shell.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace vantor::shell {

class MainWindow {
  public:
    struct Events {
        std::function<void()> close_requested; // while closes are intercepted
        std::function<void()> page_loading;    // a new document starts loading
        std::function<void(const std::string& uri)> open_outside; // a link meant for outside
    };

    explicit MainWindow(Events events) : events_(std::move(events)) {}

    // Makes the web view on `context` with `content` and the window around it, not yet shown.
    // The application ends when the window goes.
    void create(const Context& context, WebKitWebContext* web_context,
                WebKitUserContentManager* content, bool automation);
    void show(const std::string& uri);

    GtkWindow* window() const { return widget_ ? GTK_WINDOW(widget_) : nullptr; }
    WebKitWebView* view() const { return view_; }
    void set_intercept_close(bool on) { intercept_close_ = on; }

  private:
    void load_icons(const Context& context);

    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data);
    static void on_destroy(GtkWidget*, gpointer data);
    static void on_view_close(WebKitWebView*, gpointer data);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer data);

    Events events_;
    GtkWidget* widget_ = nullptr;
    WebKitWebView* view_ = nullptr;
    bool intercept_close_ = false;
};

} // namespace vantor::shell
