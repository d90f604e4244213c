// The user's directories as the desktop names them (XDG user directories).
#include "shell/plugins/path/path_plugin.hpp"

#include "common/file_io.hpp"

#include <glib.h>

#include <map>

namespace vantor::shell {

namespace {

// A user folder the desktop has not configured falls back to its conventional place under the
// home folder, and to the home folder itself: a file dialog can always start somewhere.
std::string user_folder(GUserDirectory which, const char* conventional) {
    if (const char* dir = g_get_user_special_dir(which)) return dir;
    std::string home = g_get_home_dir();
    std::string guess = home + "/" + conventional;
    return files::is_directory(guess) ? guess : home;
}

std::optional<std::string> lookup(std::string_view name) {
    static const std::map<std::string_view, std::pair<GUserDirectory, const char*>> folders = {
        {"desktop", {G_USER_DIRECTORY_DESKTOP, "Desktop"}},
        {"document", {G_USER_DIRECTORY_DOCUMENTS, "Documents"}},
        {"download", {G_USER_DIRECTORY_DOWNLOAD, "Downloads"}},
        {"audio", {G_USER_DIRECTORY_MUSIC, "Music"}},
        {"picture", {G_USER_DIRECTORY_PICTURES, "Pictures"}},
        {"public", {G_USER_DIRECTORY_PUBLIC_SHARE, "Public"}},
        {"template", {G_USER_DIRECTORY_TEMPLATES, "Templates"}},
        {"video", {G_USER_DIRECTORY_VIDEOS, "Videos"}},
    };
    if (auto it = folders.find(name); it != folders.end())
        return user_folder(it->second.first, it->second.second);
    if (name == "home") return std::string(g_get_home_dir());
    if (name == "config") return std::string(g_get_user_config_dir());
    if (name == "data" || name == "localData") return std::string(g_get_user_data_dir());
    if (name == "cache") return std::string(g_get_user_cache_dir());
    if (name == "runtime") {
        // GLib falls back to the cache directory; only a real runtime directory counts.
        const char* dir = g_getenv("XDG_RUNTIME_DIR");
        if (dir && *dir) return std::string(dir);
        return std::nullopt;
    }
    if (name == "temp") return std::string(g_get_tmp_dir());
    return std::nullopt;
}

} // namespace

UserDirLookup desktop_user_dirs() { return lookup; }

} // namespace vantor::shell
