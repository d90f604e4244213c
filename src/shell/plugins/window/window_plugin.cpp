// The window plug-in: the page's title bar controls the one window (close, minimise, maximise,
// drag) and reads its state, geometry and monitors. Sizes and positions are in device pixels.
#include "shell/plugins/window/window_plugin.hpp"

#include "shell/gtk_services.hpp"
#include "shell/main_thread.hpp"
#include "shell/plugin_args.hpp"

#include <gtk/gtk.h>

#include <cstdint>
#include <cstring>

namespace vantor::shell {

namespace {

using nlohmann::json;

// Builders for the {x,y} and {width,height} objects that every geometry answer uses.
json point(int x, int y) { return json{{"x", x}, {"y", y}}; }
json extent(int width, int height) { return json{{"width", width}, {"height", height}}; }

// A null monitor gives JSON null. Geometry and work area are in logical pixels and are multiplied
// by that monitor's own scale. For example, a monitor at logical 1920,0 with size 1920×1080 at
// scale 2 is reported at 3840,0 with size 3840×2160. A missing model gives a null name.
json describe_monitor(GdkMonitor* monitor) {
    if (!monitor) return nullptr;
    int scale = gdk_monitor_get_scale_factor(monitor);
    GdkRectangle area{}, work{};
    gdk_monitor_get_geometry(monitor, &area);
    gdk_monitor_get_workarea(monitor, &work);
    const char* model = gdk_monitor_get_model(monitor);
    return json{{"name", model ? json(model) : json(nullptr)},
                {"position", point(area.x * scale, area.y * scale)},
                {"size", extent(area.width * scale, area.height * scale)},
                {"workArea",
                 {{"position", point(work.x * scale, work.y * scale)},
                  {"size", extent(work.width * scale, work.height * scale)}}},
                {"scaleFactor", scale}};
}

// Dark if the prefer-dark setting is on or the theme name ends in "-dark" or ":dark", as in
// "Adwaita-dark". With no default settings object the answer is light.
bool dark_theme() {
    GtkSettings* settings = gtk_settings_get_default();
    if (!settings) return false;
    gboolean prefer_dark = FALSE;
    gchar* theme_name = nullptr;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name",
                 &theme_name, nullptr);
    bool dark = prefer_dark || (theme_name && (g_str_has_suffix(theme_name, "-dark") ||
                                               g_str_has_suffix(theme_name, ":dark")));
    // g_object_get hands back its own copy of the string, so it is freed here.
    g_free(theme_name);
    return dark;
}

// A window that has no GdkWindow yet has no state: 0 is returned, and every flag() operation then
// reads false.
GdkWindowState window_state(GtkWindow* window) {
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
    return gdk_window ? gdk_window_get_state(gdk_window) : GdkWindowState(0);
}

int scale_of(GtkWindow* window) { return gtk_widget_get_scale_factor(GTK_WIDGET(window)); }
GdkDisplay* display_of(GtkWindow* window) { return gtk_widget_get_display(GTK_WIDGET(window)); }

// Plug-in named "window". It keeps services_ for the close-interception calls and gtk_ for the
// window itself, and both are set in attach().
class WindowPlugin final : public Plugin {
  public:
    std::string_view name() const override { return "window"; }
    void attach(ShellServices& services) override {
        services_ = &services;
        gtk_ = gtk_services(services);
    }

    // The window lives on the UI thread: so does every operation.
    std::vector<Operation> operations() override {
        using Window = GtkWindow*;
        // Operations without arguments of their own.
        auto get = [this](auto fn) {
            // get() wraps an operation that ignores the arguments and returns a value. act() does
            // the same for an operation that returns nothing, answering null. flag() tests one bit
            // of the window state.
            return on_window([fn](Window w, const json&) -> Result<json> { return fn(w); });
        };
        auto act = [this](auto fn) {
            return on_window([fn](Window w, const json&) -> Result<json> {
                fn(w);
                return json(nullptr);
            });
        };
        auto flag = [this](GdkWindowState bit) {
            return on_window([bit](Window w, const json&) -> Result<json> {
                return json((window_state(w) & bit) != 0);
            });
        };
        return {
            {"close", RunsOn::ui, close()},
            {"minimize", RunsOn::ui, act(gtk_window_iconify)},
            {"maximize", RunsOn::ui, act(gtk_window_maximize)},
            {"unmaximize", RunsOn::ui, act(gtk_window_unmaximize)},
            {"toggle_maximize", RunsOn::ui, act([](Window w) {
                 // Toggles on the maximised state GTK reports at this moment.
                 if (gtk_window_is_maximized(w))
                     gtk_window_unmaximize(w);
                 else
                     gtk_window_maximize(w);
             })},
            {"start_dragging", RunsOn::ui, get(start_dragging)},
            {"intercept_close", RunsOn::ui,
             on_window([this](Window, const json& args) -> Result<json> {
                 auto enabled = bool_arg(args, "enabled", true);
                 // A failed argument check is answered as an error, and then the setting is left
                 // as it was.
                 if (!enabled) return Error{enabled.error()};
                 // The shell passes this on to its main window, which then sends window-manager
                 // close requests to the page instead of closing.
                 services_->set_intercept_close(enabled.value());
                 return json(nullptr);
             })},
            {"acknowledge_close", RunsOn::ui,
             on_window([this](Window, const json& args) -> Result<json> {
                 auto id = number_arg(args, "id");
                 if (!id) return Error{id.error()};
                 // The id is the one the shell sent in the "window-close-requested" event. It is
                 // converted from the JSON number to an unsigned 64-bit value.
                 services_->acknowledge_close(static_cast<std::uint64_t>(id.value()));
                 return json(nullptr);
             })},
            {"show_project", RunsOn::ui,
             on_window([this](Window, const json& args) -> Result<json> {
                 auto path = optional_string_arg(args, "path");
                 if (!path) return Error{path.error()};
                 // A missing path becomes "". In the shell an empty path means no instance socket,
                 // so the current listener is dropped.
                 gtk_->show_project(path.value().value_or(""));
                 return json(nullptr);
             })},
            {"get_all_windows", RunsOn::ui, get([](Window) { return json::array({"main"}); })},
            {"title", RunsOn::ui, get([](Window w) {
                 // gtk_window_get_title gives null for an untitled window; that case is answered
                 // as "".
                 return json(gtk_window_get_title(w) ? gtk_window_get_title(w) : "");
             })},
            {"scale_factor", RunsOn::ui, get([](Window w) { return json(scale_of(w)); })},
            {"theme", RunsOn::ui,
             get([](Window) { return json(dark_theme() ? "dark" : "light"); })},
            {"is_maximized", RunsOn::ui,
             get([](Window w) { return json(gtk_window_is_maximized(w) != 0); })},
            {"is_minimized", RunsOn::ui, flag(GDK_WINDOW_STATE_ICONIFIED)},
            {"is_fullscreen", RunsOn::ui, flag(GDK_WINDOW_STATE_FULLSCREEN)},
            {"is_always_on_top", RunsOn::ui, flag(GDK_WINDOW_STATE_ABOVE)},
            {"is_focused", RunsOn::ui,
             get([](Window w) { return json(gtk_window_is_active(w) != 0); })},
            {"is_decorated", RunsOn::ui,
             get([](Window w) { return json(gtk_window_get_decorated(w) != 0); })},
            {"is_resizable", RunsOn::ui,
             get([](Window w) { return json(gtk_window_get_resizable(w) != 0); })},
            {"is_maximizable", RunsOn::ui,
             get([](Window w) { return json(gtk_window_get_resizable(w) != 0); })},
            {"is_minimizable", RunsOn::ui, get([](Window) { return json(true); })},
            {"is_closable", RunsOn::ui,
             get([](Window w) { return json(gtk_window_get_deletable(w) != 0); })},
            {"is_enabled", RunsOn::ui,
             get([](Window w) { return json(gtk_widget_get_sensitive(GTK_WIDGET(w)) != 0); })},
            {"is_visible", RunsOn::ui,
             get([](Window w) { return json(gtk_widget_get_visible(GTK_WIDGET(w)) != 0); })},
            {"inner_size", RunsOn::ui, get([](Window w) {
                 int width = 0, height = 0, scale = scale_of(w);
                 // gtk_window_get_size gives the content size in logical pixels, which is then
                 // scaled to device pixels.
                 gtk_window_get_size(w, &width, &height);
                 return extent(width * scale, height * scale);
             })},
            {"inner_position", RunsOn::ui, on_shown([](GdkWindow* gdk_window, int scale) {
                 int x = 0, y = 0;
                 // The origin of the client area in root-window coordinates, so decorations are
                 // not counted.
                 gdk_window_get_origin(gdk_window, &x, &y);
                 return point(x * scale, y * scale);
             })},
            {"outer_position", RunsOn::ui, on_shown([](GdkWindow* gdk_window, int scale) {
                 GdkRectangle frame{};
                 // Frame extents include the window manager's decorations. That is why
                 // outer_position and outer_size can differ from the inner values.
                 gdk_window_get_frame_extents(gdk_window, &frame);
                 return point(frame.x * scale, frame.y * scale);
             })},
            {"outer_size", RunsOn::ui, on_shown([](GdkWindow* gdk_window, int scale) {
                 GdkRectangle frame{};
                 gdk_window_get_frame_extents(gdk_window, &frame);
                 return extent(frame.width * scale, frame.height * scale);
             })},
            {"cursor_position", RunsOn::ui, get([](Window w) {
                 // The pointer is read from the display's default seat. The result is scaled by
                 // the window's factor, not by the factor of the monitor under the pointer.
                 GdkDevice* pointer =
                     gdk_seat_get_pointer(gdk_display_get_default_seat(display_of(w)));
                 int x = 0, y = 0, scale = scale_of(w);
                 gdk_device_get_position(pointer, nullptr, &x, &y);
                 return point(x * scale, y * scale);
             })},
            {"available_monitors", RunsOn::ui, get([](Window w) {
                 GdkDisplay* display = display_of(w);
                 json list = json::array();
                 // Lists every monitor in display order, each one described with its own scale.
                 for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i)
                     list.push_back(describe_monitor(gdk_display_get_monitor(display, i)));
                 return list;
             })},
            {"current_monitor", RunsOn::ui, get([](Window w) {
                 GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(w));
                 // A window that has not been realised has no monitor, and the answer is null.
                 return gdk_window ? describe_monitor(gdk_display_get_monitor_at_window(
                                         display_of(w), gdk_window))
                                   : json(nullptr);
             })},
            {"primary_monitor", RunsOn::ui, get([](Window w) {
                 return describe_monitor(gdk_display_get_primary_monitor(display_of(w)));
             })},
            {"monitor_from_point", RunsOn::ui, on_window(monitor_from_point)},
        };
    }

  private:
    // An operation on the one window, after the check of the label the arguments name.
    OperationHandler on_window(std::function<Result<json>(GtkWindow*, const json&)> operation) {
        return [this, operation = std::move(operation)](const json& args, Responder respond) {
            // The checks run in a fixed order: first the label, then whether the window still
            // exists. Only after both does the operation run with the arguments.
            if (auto refused = refuse_other_label(args, "window")) return respond(Error{*refused});
            GtkWindow* window = gtk_ ? gtk_->window() : nullptr;
            if (!window) return respond(Error{"the window is closed"});
            respond(operation(window, args));
        };
    }

    // The same for what only a window on screen has.
    OperationHandler on_shown(std::function<json(GdkWindow*, int scale)> operation) {
        // Builds on on_window, so the label and closed checks come first. The extra GdkWindow
        // check returns an error for a window that is not realised yet, where the frame and origin
        // calls would have nothing to read.
        return on_window(
            [operation = std::move(operation)](GtkWindow* w, const json&) -> Result<json> {
                GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(w));
                if (!gdk_window) return Error{"the window is not shown"};
                return operation(gdk_window, scale_of(w));
            });
    }

    OperationHandler close() {
        return [this](const json& args, Responder respond) {
            // The same checks as on_window, written out because this handler must answer before it
            // acts.
            if (auto refused = refuse_other_label(args, "window")) return respond(Error{*refused});
            GtkWindow* window = gtk_ ? gtk_->window() : nullptr;
            if (!window) return respond(Error{"the window is closed"});
            // Always closes, even while window-manager closes go to the page first.
            respond(json(nullptr));
            GtkWidget* widget = GTK_WIDGET(window);
            // The extra reference keeps the widget alive until the posted task runs. Destruction
            // is posted to the UI thread rather than done inside this handler; the task then drops
            // the reference.
            g_object_ref(widget);
            post_to_ui([widget] {
                gtk_widget_destroy(widget);
                g_object_unref(widget);
            });
        };
    }

    // The point arrives in device pixels and is divided by each monitor's scale before comparing
    // it with that monitor's logical geometry. For example, 3000,100 on a scale-2 monitor at 0,0
    // with size 1920×1080 becomes 1500,50, which is inside. Right and bottom edges are exclusive.
    // If no monitor contains the point, the answer is null.
    static Result<json> monitor_from_point(GtkWindow* window, const json& args) {
        auto x = number_arg(args, "x");
        if (!x) return Error{x.error()};
        auto y = number_arg(args, "y");
        if (!y) return Error{y.error()};
        GdkDisplay* display = display_of(window);
        for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
            GdkMonitor* monitor = gdk_display_get_monitor(display, i);
            int s = gdk_monitor_get_scale_factor(monitor);
            GdkRectangle area{};
            gdk_monitor_get_geometry(monitor, &area);
            double px = x.value() / s, py = y.value() / s;
            if (px >= area.x && px < area.x + area.width && py >= area.y &&
                py < area.y + area.height)
                return describe_monitor(monitor);
        }
        return json(nullptr);
    }

    // Hands the pointer to the window manager, which moves the window until the button is
    // released. The page calls this on the first pointer move with the button held, so that a
    // double click on the title bar still arrives.
    static Result<json> start_dragging(GtkWindow* window) {
        GdkDisplay* display = display_of(window);
        GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
        GdkModifierType buttons{};
        // Button state is read through the root window, so it is the pointer's global state and
        // not tied to an event in this window.
        gdk_window_get_device_position(gdk_get_default_root_window(), pointer, nullptr, nullptr,
                                       &buttons);
        if (!(buttons & GDK_BUTTON1_MASK)) return Error{"no mouse button is held down"};
        int x = 0, y = 0;
        gdk_device_get_position(pointer, nullptr, &x, &y);
        // Button 1 and the current pointer position are what the window manager's move uses.
        gtk_window_begin_move_drag(window, 1, x, y, GDK_CURRENT_TIME);
        return json(nullptr);
    }

    // Both pointers are null until attach(). The registry that owns the plug-in is what provides
    // the services they point to.
    ShellServices* services_ = nullptr;
    GtkServices* gtk_ = nullptr;
};

} // namespace

std::unique_ptr<Plugin> make_window_plugin() { return std::make_unique<WindowPlugin>(); }

} // namespace vantor::shell
