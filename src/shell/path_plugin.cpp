/*
 * Answers the page's path calls: directory names resolve first against the application's own
 * directories, taken from the shell at attach, then against the desktop's user directories; the
 * other operations hand their arguments straight to the lexical functions of paths.
 */
#include "shell/path_plugin.hpp"

#include "shell/path_ops.hpp"
#include "shell/plugin_args.hpp"

#include <unistd.h>

#include <array>
#include <climits>

namespace vantor::shell {

namespace {

using nlohmann::json;

// The only names handed to the user-directory lookup; any other name that is not an application
// directory is refused as unknown.
constexpr std::array<std::string_view, 15> user_dir_names = {
    "home",  "desktop", "document", "download",  "audio", "picture", "public", "template",
    "video", "config",  "data",     "localData", "cache", "runtime", "temp"};

// When the working directory cannot be read, paths resolve as if from "/".
std::string current_dir() {
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string("/");
}

} // namespace

bool is_user_dir_name(std::string_view name) {
    for (auto known : user_dir_names)
        if (known == name) return true;
    return false;
}

// The shell's directories are read once here; before attach, every application directory name
// counts as unknown.
void PathPlugin::attach(ShellServices& services) {
    app_dirs_ = {{"appConfig", services.config_dir()},   {"appData", services.data_dir()},
                 {"appLocalData", services.local_data_dir()}, {"appCache", services.cache_dir()},
                 {"appLog", services.log_dir()}};
}

void PathPlugin::call(std::string_view operation, const json& args, Responder respond) {
    respond(run(operation, args));
}

Result<json> PathPlugin::resolve_directory(const json& args) const {
    auto directory = string_arg(args, "directory");
    if (!directory) return Error{directory.error()};
    auto sub_path = optional_string_arg(args, "path");
    if (!sub_path) return Error{sub_path.error()};
    const std::string& name = directory.value();

    // Application names win over user names, and a user name is refused as unknown when no lookup
    // is set.
    std::optional<std::string> dir;
    if (auto app = app_dirs_.find(name); app != app_dirs_.end())
        dir = app->second;
    else if (is_user_dir_name(name) && user_dirs_)
        dir = user_dirs_(name);
    else
        return Error{"unknown directory " + name};
    // A known name the lookup returns nothing for is a different error from an unknown name.
    if (!dir) return Error{"the " + name + " directory is not known on this system"};
    // A missing or empty sub-path returns the directory as it came, without normalising it.
    if (!sub_path.value() || sub_path.value()->empty()) return json(*dir);
    return json(paths::join({*dir, *sub_path.value()}));
}

Result<json> PathPlugin::run(std::string_view operation, const json& args) const {
    if (operation == "resolve_directory") return resolve_directory(args);
    // Both take a list under "paths"; only resolve depends on the current directory.
    if (operation == "join" || operation == "resolve") {
        auto parts = string_list_arg(args, "paths");
        if (!parts) return Error{parts.error()};
        return json(operation == "join" ? paths::join(parts.value())
                                        : paths::resolve(parts.value(), current_dir()));
    }
    // Every remaining operation needs a string "path", so an unknown operation without one fails
    // on the argument, not as unknown.
    auto path = string_arg(args, "path");
    if (!path) return Error{path.error()};
    const std::string& p = path.value();
    if (operation == "normalize") return json(paths::normalize(p));
    if (operation == "dirname") return json(paths::dirname(p));
    if (operation == "extname") return json(paths::extname(p));
    if (operation == "is_absolute") return json(paths::is_absolute(p));
    if (operation == "basename") {
        auto ext = optional_string_arg(args, "ext");
        if (!ext) return Error{ext.error()};
        // An "ext" that is present but empty leaves the name whole.
        return json(ext.value() ? paths::basename(p, *ext.value()) : paths::basename(p));
    }
    return Error{"not an operation of the path plug-in"};
}

} // namespace vantor::shell
