// The one window and the web view in it: its look from the context, closing (straight away, or
// asked of the page first, but never kept open by a page that cannot answer), and where the page
// may navigate.
#pragma once

#include "shell/close_requests.hpp"
#include "shell/shell.hpp"
#include "shell/window_state.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vantor::shell {

class MainWindow {
  public:
    struct Events {
        // While closes are intercepted: the page is asked about request `id`.
        std::function<void(std::uint64_t id)> close_requested;
        std::function<bool()> page_ready;   // the page has said it is ready
        std::function<void()> page_loading; // a new document starts loading, or the page is gone
        std::function<void(const std::string& uri)> open_outside; // a link meant for outside
        std::function<void()> gone;                               // the window has been destroyed
    };

    explicit MainWindow(Events events) : events_(std::move(events)) {}

    // Makes the web view on `context` with `content` and the window around it, not yet shown,
    // at the size and maximised state kept in `state_file` by the last run ("" keeps none).
    // The application ends when the window goes.
    void create(const Context& context, WebKitWebContext* web_context,
                WebKitUserContentManager* content, bool automation, std::string state_file);
    void show(const std::string& uri);
    // Brings the window to the front, restored if it was minimised.
    void present();

    GtkWindow* window() const { return widget_ ? GTK_WINDOW(widget_) : nullptr; }
    WebKitWebView* view() const { return view_; }
    void set_intercept_close(bool on) { intercept_close_ = on; }
    // The page has received close request `id`.
    void acknowledge_close(std::uint64_t id) { close_requests_.acknowledge(id); }
    // The window closed without the page's answer to a close request (hung, gone or never
    // ready): not a clean end.
    bool closed_by_force() const { return forced_close_; }

  private:
    struct CloseDeadline;
    void load_icons(const Context& context);
    void keep_state();

    static gboolean on_configure(GtkWidget*, GdkEvent*, gpointer data);
    static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data);
    static void on_page_title(WebKitWebView*, GParamSpec*, gpointer data);

    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data);
    static void on_destroy(GtkWidget*, gpointer data);
    static void on_view_close(WebKitWebView*, gpointer data);
    static gboolean on_close_deadline(gpointer data);
    static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                          gpointer data);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer data);

    Events events_;
    GtkWidget* widget_ = nullptr;
    WebKitWebView* view_ = nullptr;
    bool intercept_close_ = false;
    CloseRequests close_requests_;
    bool page_running_ = true; // its web process lives
    bool forced_close_ = false;
    std::string product_name_;
    std::string state_file_;
    WindowState state_;
    // Timers queued on the main loop check this before they touch the window.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace vantor::shell
