// Hands addresses and files to the desktop: the default application for an address, the file
// manager (over its D-Bus interface, else the folder's default application) to show a file.
#include "common/report.hpp"
#include "shell/gobject_ptr.hpp"
#include "shell/plugins/opener/opener_plugin.hpp"

#include <gio/gio.h>

#include <memory>

namespace vantor::shell {

namespace {

// Travels with each launch through GLib's callback as a raw pointer: the caller releases it into
// the user data and the callback takes it back into a unique_ptr, so it is freed once whichever
// way the launch ends.
struct Pending {
    LaunchDone done;
    std::string path; // reveal only
};

// Answers the caller's callback once; an exception thrown by that callback is reported here
// instead of escaping into GLib's C callback.
void finish(std::unique_ptr<Pending> pending, Result<Unit> result) {
    try {
        pending->done(std::move(result));
    } catch (const std::exception& e) {
        fail("launch answer failed", e.what());
    }
}

void launch_uri(const std::string& uri, std::unique_ptr<Pending> pending) {
    g_app_info_launch_default_for_uri_async(
        uri.c_str(), nullptr, nullptr,
        [](GObject*, GAsyncResult* result, gpointer data) {
            // Takes back the ownership released below; from here on every path ends in finish.
            std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
            GError* raw = nullptr;
            if (!g_app_info_launch_default_for_uri_finish(result, &raw)) {
                GErrorPtr error(raw);
                // GLib may report failure without setting an error, hence the fallback text.
                return finish(std::move(pending),
                              Error{error ? error->message : "no application opens it"});
            }
            finish(std::move(pending), Unit{});
        },
        pending.release());
}

// Without a file manager service, the folder itself opens.
void open_folder_of(std::unique_ptr<Pending> pending) {
    // For "/home/u/a.txt" the folder is "/home/u", which becomes a file: URI; that conversion
    // yields nothing for a path that is not absolute.
    GCharPtr dir(g_path_get_dirname(pending->path.c_str()));
    GCharPtr uri(g_filename_to_uri(dir.get(), nullptr, nullptr));
    if (!uri)
        return finish(std::move(pending), Error{"cannot name the folder of " + pending->path});
    launch_uri(uri.get(), std::move(pending));
}

class DesktopLauncher final : public Launcher {
  public:
    void open_url(const std::string& url, LaunchDone done) override {
        launch_uri(url, std::make_unique<Pending>(Pending{std::move(done), {}}));
    }

    void reveal(const std::string& path, LaunchDone done) override {
        auto pending = std::make_unique<Pending>(Pending{std::move(done), path});
        // The session bus is looked up asynchronously; on_bus takes ownership of the released
        // Pending.
        g_bus_get(G_BUS_TYPE_SESSION, nullptr, &on_bus, pending.release());
    }

  private:
    static void on_bus(GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
        GObjectPtr<GDBusConnection> bus(g_bus_get_finish(result, nullptr));
        GCharPtr uri(g_filename_to_uri(pending->path.c_str(), nullptr, nullptr));
        // No session bus or no URI for the path: fall back to opening the containing folder.
        if (!bus || !uri) return open_folder_of(std::move(pending));
        const gchar* uris[] = {uri.get(), nullptr};
        // Asks the file manager to show one item (a NULL-terminated list of one URI) with an empty
        // startup id, waiting at most 5000 ms for a reply.
        g_dbus_connection_call(bus.get(), "org.freedesktop.FileManager1",
                               "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
                               "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
                               G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &on_shown, pending.release());
    }

    static void on_shown(GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
        // Any failed call, such as no file manager on the bus or a timeout, falls back to opening
        // the folder.
        if (!reply) return open_folder_of(std::move(pending));
        g_variant_unref(reply);
        finish(std::move(pending), Unit{});
    }
};

} // namespace

std::shared_ptr<Launcher> make_desktop_launcher() { return std::make_shared<DesktopLauncher>(); }

} // namespace vantor::shell
