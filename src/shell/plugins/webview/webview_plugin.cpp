// The webview plug-in: the one web view's place and size in its window, and (in testing builds
// only) the developer tools.
#include "shell/plugins/webview/webview_plugin.hpp"

#include "shell/gtk_services.hpp"
#include "shell/plugin_args.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace vantor::shell {

namespace {

using nlohmann::json;

// Plug-in named "webview". attach() sets gtk_, and each operation reads the view through it at
// call time, so a view that has been closed gives an error rather than a stale pointer.
class WebviewPlugin final : public Plugin {
  public:
    std::string_view name() const override { return "webview"; }
    void attach(ShellServices& services) override { gtk_ = gtk_services(services); }

    // The web view lives on the UI thread: so does every operation.
    std::vector<Operation> operations() override {
        return {
            {"get_all_webviews", RunsOn::ui, on_view([](WebKitWebView*) -> Result<json> {
                 // The answer is fixed: the shell has exactly one web view, labelled "main", in
                 // the window labelled "main".
                 return json::array({json{{"label", "main"}, {"windowLabel", "main"}}});
             })},
            {"webview_position", RunsOn::ui, on_view([](WebKitWebView* view) -> Result<json> {
                 GtkWidget* widget = GTK_WIDGET(view);
                 // GTK gives the offset from the toplevel window in logical pixels, so it is
                 // multiplied by the widget's scale factor. For example, an offset of 0,40 at
                 // scale 2 is reported as 0,80.
                 int x = 0, y = 0, scale = gtk_widget_get_scale_factor(widget);
                 gtk_widget_translate_coordinates(widget, gtk_widget_get_toplevel(widget), 0, 0, &x,
                                                  &y);
                 return json{{"x", x * scale}, {"y", y * scale}};
             })},
            {"webview_size", RunsOn::ui, on_view([](WebKitWebView* view) -> Result<json> {
                 GtkWidget* widget = GTK_WIDGET(view);
                 int scale = gtk_widget_get_scale_factor(widget);
                 GtkAllocation area{};
                 // The allocation is the widget's size in logical pixels and is scaled the same
                 // way, so 800×600 at scale 2 gives 1600×1200.
                 gtk_widget_get_allocation(widget, &area);
                 return json{{"width", area.width * scale}, {"height", area.height * scale}};
             })},
            {"internal_toggle_devtools", RunsOn::ui,
             on_view([this](WebKitWebView* view) { return toggle_devtools(view); })},
        };
    }

  private:
    // An operation on the one web view, after the check of the label the arguments name.
    OperationHandler on_view(std::function<Result<json>(WebKitWebView*)> operation) {
        return [this, operation = std::move(operation)](const json& args, Responder respond) {
            // The label check comes before the view lookup. Every path calls respond exactly once,
            // with either the refusal, the closed-view error or the operation's result.
            if (auto refused = refuse_other_label(args, "web view"))
                return respond(Error{*refused});
            // gtk_ stays null until attach() has run.
            WebKitWebView* view = gtk_ ? gtk_->web_view() : nullptr;
            if (!view) return respond(Error{"the web view is closed"});
            respond(operation(view));
        };
    }

#ifdef VANTOR_TEST_HOOKS
    Result<json> toggle_devtools(WebKitWebView* view) {
        WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
        // The "closed" handler is connected once, on the first toggle. Closing the inspector from
        // its own window then clears devtools_open_, so the next toggle shows it again.
        if (!closed_handler_) {
            closed_handler_ = g_signal_connect(
                inspector, "closed", G_CALLBACK(+[](WebKitWebInspector*, gpointer self) {
                    static_cast<WebviewPlugin*>(self)->devtools_open_ = false;
                }),
                this);
        }
        if (devtools_open_)
            webkit_web_inspector_close(inspector);
        else
            webkit_web_inspector_show(inspector);
        devtools_open_ = !devtools_open_;
        return json(nullptr);
    }
    bool devtools_open_ = false;
    gulong closed_handler_ = 0;
#else
    // Without the test hooks the operation is still registered, but it always answers with an
    // error.
    Result<json> toggle_devtools(WebKitWebView*) {
        return Error{"the developer tools are not part of this build"};
    }
#endif

    GtkServices* gtk_ = nullptr;
};

} // namespace

std::unique_ptr<Plugin> make_webview_plugin() { return std::make_unique<WebviewPlugin>(); }

} // namespace vantor::shell
