// The window plug-in: the page's title bar controls the one window (close, minimise, maximise,
// drag) and reads its state, geometry and monitors. Sizes and positions are in device pixels.
#include "shell/main_thread.hpp"
#include "shell/native_plugins.hpp"
#include "shell/plugin_args.hpp"

#include <gtk/gtk.h>

#include <cstring>

namespace vantor::shell {

namespace {

using nlohmann::json;

// Sizes and positions go to the page as {"x", "y"} and {"width", "height"} objects.
json point(int x, int y) { return json{{"x", x}, {"y", y}}; }
json extent(int width, int height) { return json{{"width", width}, {"height", height}}; }

// GDK gives the geometry and work area in logical units, so each value is multiplied by the
// monitor's own scale to get device pixels; a null monitor becomes JSON null.
json describe_monitor(GdkMonitor* monitor) {
    if (!monitor) return nullptr;
    int scale = gdk_monitor_get_scale_factor(monitor);
    GdkRectangle area{}, work{};
    gdk_monitor_get_geometry(monitor, &area);
    gdk_monitor_get_workarea(monitor, &work);
    const char* model = gdk_monitor_get_model(monitor);
    // A monitor without a model name gets a null name.
    return json{{"name", model ? json(model) : json(nullptr)},
                {"position", point(area.x * scale, area.y * scale)},
                {"size", extent(area.width * scale, area.height * scale)},
                {"workArea",
                 {{"position", point(work.x * scale, work.y * scale)},
                  {"size", extent(work.width * scale, work.height * scale)}}},
                {"scaleFactor", scale}};
}

// Dark when the prefer-dark setting is on or the theme name ends in "-dark" or ":dark"; with no
// default settings it is light.
bool dark_theme() {
    GtkSettings* settings = gtk_settings_get_default();
    if (!settings) return false;
    gboolean prefer_dark = FALSE;
    gchar* theme_name = nullptr;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name",
                 &theme_name, nullptr);
    bool dark = prefer_dark || (theme_name && (g_str_has_suffix(theme_name, "-dark") ||
                                               g_str_has_suffix(theme_name, ":dark")));
    // g_object_get hands back its own copy of the theme name, which is freed here.
    g_free(theme_name);
    return dark;
}

class WindowPlugin final : public Plugin {
  public:
    std::string_view name() const override { return "window"; }
    // Until attach, services_ is null and every call is answered with "the window is closed".
    void attach(ShellServices& services) override { services_ = &services; }

    void call(std::string_view operation, const json& args, Responder respond) override {
        // A refusal from refuse_other_label ends the call with its text before the window is
        // looked up.
        if (auto refused = refuse_other_label(args, "window")) return respond(Error{*refused});
        GtkWindow* window = services_ ? services_->window() : nullptr;
        if (!window) return respond(Error{"the window is closed"});
        if (operation == "close") {
            // Always closes, even while window-manager closes go to the page first.
            respond(json(nullptr));
            GtkWidget* widget = GTK_WIDGET(window);
            // The extra reference keeps the widget alive until the queued task has destroyed it,
            // even if it is destroyed some other way in between.
            g_object_ref(widget);
            post_to_ui([widget] {
                gtk_widget_destroy(widget);
                g_object_unref(widget);
            });
            return;
        }
        respond(run(window, operation, args));
    }

  private:
    Result<json> run(GtkWindow* window, std::string_view op, const json& args) {
        GtkWidget* widget = GTK_WIDGET(window);
        GdkWindow* gdk_window = gtk_widget_get_window(widget);
        GdkDisplay* display = gtk_widget_get_display(widget);
        int scale = gtk_widget_get_scale_factor(widget);
        // Before the window is realised there is no GDK window, and the state flags all read as
        // off.
        GdkWindowState state = gdk_window ? gdk_window_get_state(gdk_window) : GdkWindowState(0);

        // Each of these returns null through the comma operator once the request has been passed
        // to GTK.
        if (op == "minimize") return gtk_window_iconify(window), json(nullptr);
        if (op == "maximize") return gtk_window_maximize(window), json(nullptr);
        if (op == "unmaximize") return gtk_window_unmaximize(window), json(nullptr);
        if (op == "toggle_maximize") {
            if (gtk_window_is_maximized(window))
                gtk_window_unmaximize(window);
            else
                gtk_window_maximize(window);
            return json(nullptr);
        }
        if (op == "start_dragging") return start_dragging(window, display);
        // The id comes as a number and is cast to the shell's unsigned close-request id.
        if (op == "acknowledge_close") {
            auto id = number_arg(args, "id");
            if (!id) return Error{id.error()};
            services_->acknowledge_close(static_cast<std::uint64_t>(id.value()));
            return json(nullptr);
        }
        if (op == "intercept_close") {
            // A missing "enabled" turns interception on.
            auto enabled = bool_arg(args, "enabled", true);
            if (!enabled) return Error{enabled.error()};
            services_->set_intercept_close(enabled.value());
            return json(nullptr);
        }

        // The shell has one window, always reported as "main".
        if (op == "get_all_windows") return json::array({"main"});
        if (op == "title")
            return json(gtk_window_get_title(window) ? gtk_window_get_title(window) : "");
        if (op == "scale_factor") return json(scale);
        if (op == "theme") return json(dark_theme() ? "dark" : "light");
        if (op == "is_maximized") return json(gtk_window_is_maximized(window) != 0);
        if (op == "is_minimized") return json((state & GDK_WINDOW_STATE_ICONIFIED) != 0);
        if (op == "is_fullscreen") return json((state & GDK_WINDOW_STATE_FULLSCREEN) != 0);
        if (op == "is_always_on_top") return json((state & GDK_WINDOW_STATE_ABOVE) != 0);
        if (op == "is_focused") return json(gtk_window_is_active(window) != 0);
        if (op == "is_decorated") return json(gtk_window_get_decorated(window) != 0);
        // Maximising counts as possible exactly when resizing is.
        if (op == "is_resizable" || op == "is_maximizable")
            return json(gtk_window_get_resizable(window) != 0);
        // Minimising is always reported as possible.
        if (op == "is_minimizable") return json(true);
        if (op == "is_closable") return json(gtk_window_get_deletable(window) != 0);
        if (op == "is_enabled") return json(gtk_widget_get_sensitive(widget) != 0);
        if (op == "is_visible") return json(gtk_widget_get_visible(widget) != 0);

        // Works without a GDK window; for example 800 by 600 at scale 2 gives 1600 by 1200.
        if (op == "inner_size") {
            int width = 0, height = 0;
            gtk_window_get_size(window, &width, &height);
            return extent(width * scale, height * scale);
        }
        // These three read the GDK window, so they fail until the window is shown.
        if (op == "inner_position" || op == "outer_position" || op == "outer_size") {
            if (!gdk_window) return Error{"the window is not shown"};
            if (op == "inner_position") {
                int x = 0, y = 0;
                gdk_window_get_origin(gdk_window, &x, &y);
                return point(x * scale, y * scale);
            }
            GdkRectangle frame{};
            // The frame extents include the window manager's decoration, unlike the inner position
            // above.
            gdk_window_get_frame_extents(gdk_window, &frame);
            if (op == "outer_position") return point(frame.x * scale, frame.y * scale);
            return extent(frame.width * scale, frame.height * scale);
        }
        if (op == "cursor_position") {
            // The default seat's pointer, read in screen coordinates and scaled like the rest.
            GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
            int x = 0, y = 0;
            gdk_device_get_position(pointer, nullptr, &x, &y);
            return point(x * scale, y * scale);
        }
        if (op == "available_monitors") {
            json list = json::array();
            // Monitors are listed in the display's order, each described as in describe_monitor.
            for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i)
                list.push_back(describe_monitor(gdk_display_get_monitor(display, i)));
            return list;
        }
        // Null while the window is not realised.
        if (op == "current_monitor")
            return gdk_window
                       ? describe_monitor(gdk_display_get_monitor_at_window(display, gdk_window))
                       : json(nullptr);
        if (op == "primary_monitor")
            return describe_monitor(gdk_display_get_primary_monitor(display));
        if (op == "monitor_from_point") {
            auto x = number_arg(args, "x");
            if (!x) return Error{x.error()};
            auto y = number_arg(args, "y");
            if (!y) return Error{y.error()};
            // The point is in device pixels, so it is divided by each monitor's own scale before
            // it is compared with that monitor's logical geometry; for example x 3000 on a scale-2
            // monitor at x 1280 with width 1280 becomes 1500, which is inside.
            for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
                GdkMonitor* monitor = gdk_display_get_monitor(display, i);
                int s = gdk_monitor_get_scale_factor(monitor);
                GdkRectangle area{};
                gdk_monitor_get_geometry(monitor, &area);
                double px = x.value() / s, py = y.value() / s;
                // The ranges are half-open, so a point on a shared edge belongs to the monitor
                // that starts there.
                if (px >= area.x && px < area.x + area.width && py >= area.y &&
                    py < area.y + area.height)
                    return describe_monitor(monitor);
            }
            // A point outside every monitor gives null.
            return json(nullptr);
        }
        return Error{"not an operation of the window plug-in"};
    }

    // Hands the pointer to the window manager, which moves the window until the button is
    // released. The page calls this on the first pointer move with the button held, so that a
    // double click on the title bar still arrives.
    static Result<json> start_dragging(GtkWindow* window, GdkDisplay* display) {
        // The button state is read from the root window, so it does not matter where over the
        // screen the pointer is.
        GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
        GdkModifierType buttons{};
        gdk_window_get_device_position(gdk_get_default_root_window(), pointer, nullptr, nullptr,
                                       &buttons);
        if (!(buttons & GDK_BUTTON1_MASK)) return Error{"no mouse button is held down"};
        int x = 0, y = 0;
        gdk_device_get_position(pointer, nullptr, &x, &y);
        // The move starts as a drag with button 1 at the pointer's current screen position.
        gtk_window_begin_move_drag(window, 1, x, y, GDK_CURRENT_TIME);
        return json(nullptr);
    }

    // Set by attach and used for the close and interception calls.
    ShellServices* services_ = nullptr;
};

} // namespace

// A fresh plug-in that stays unusable until the shell attaches it.
std::unique_ptr<Plugin> make_window_plugin() { return std::make_unique<WindowPlugin>(); }

} // namespace vantor::shell
