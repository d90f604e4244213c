/*
 * Exposes path text operations and named directories to the page. The application's own
 * directories are copied from the shell services in attach, so resolve_directory knows them only
 * after attach has run; the user's directories come from the lookup given at construction. Each
 * text operation is a lambda wrapped by on_path or on_paths, which read the argument and turn any
 * argument error into the answer.
 */
#include "shell/plugins/path/path_plugin.hpp"

#include "common/file_io.hpp"
#include "shell/path_ops.hpp"
#include "shell/plugin_args.hpp"

#include <unistd.h>

#include <array>
#include <climits>

namespace vantor::shell {

namespace {

using nlohmann::json;

// The same fifteen names the desktop lookup answers; a name outside this list is never passed to
// the lookup.
constexpr std::array<std::string_view, 15> user_dir_names = {
    "home",  "desktop", "document", "download",  "audio", "picture", "public", "template",
    "video", "config",  "data",     "localData", "cache", "runtime", "temp"};

std::string current_dir() {
    char buffer[PATH_MAX];
    // When getcwd fails, relative paths resolve against the root.
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string("/");
}

} // namespace

bool is_user_dir_name(std::string_view name) {
    for (auto known : user_dir_names)
        if (known == name) return true;
    return false;
}

void PathPlugin::attach(ShellServices& services) {
    app_dirs_ = {{"appConfig", services.config_dir()},
                 {"appData", services.data_dir()},
                 {"appLocalData", services.local_data_dir()},
                 {"appCache", services.cache_dir()},
                 {"appLog", services.log_dir()}};
}

Result<json> PathPlugin::resolve_directory(const json& args) const {
    auto directory = string_arg(args, "directory");
    if (!directory) return Error{directory.error()};
    auto sub_path = optional_string_arg(args, "path");
    if (!sub_path) return Error{sub_path.error()};
    const std::string& name = directory.value();

    std::optional<std::string> dir;
    // Application directories are checked first; a user directory name with no lookup set counts
    // as unknown, while one the lookup cannot place gets its own error below.
    if (auto app = app_dirs_.find(name); app != app_dirs_.end())
        dir = app->second;
    else if (is_user_dir_name(name) && user_dirs_)
        dir = user_dirs_(name);
    else
        return Error{"unknown directory " + name};
    if (!dir) return Error{"the " + name + " directory is not known on this system"};
    // A missing or empty "path" gives the directory itself; otherwise "document" with "a/b.txt"
    // gives the documents folder joined with a/b.txt.
    if (!sub_path.value() || sub_path.value()->empty()) return json(*dir);
    return json(paths::join({*dir, *sub_path.value()}));
}

std::vector<Operation> PathPlugin::operations() {
    // An operation on the text of the argument `path`.
    auto on_path = [](auto operation) {
        // Whatever the operation returns becomes the JSON answer: a string, or a bool for
        // is_absolute.
        return answer_with([operation](const json& args) -> Result<json> {
            auto path = string_arg(args, "path");
            if (!path) return Error{path.error()};
            return json(operation(path.value()));
        });
    };
    // An operation on the list of texts of the argument `paths`.
    auto on_paths = [](auto operation) {
        return answer_with([operation](const json& args) -> Result<json> {
            auto parts = string_list_arg(args, "paths");
            if (!parts) return Error{parts.error()};
            return json(operation(parts.value()));
        });
    };
    using Parts = std::vector<std::string>;
    return {
        {"resolve_directory", RunsOn::ui,
         answer_with([this](const json& args) { return resolve_directory(args); })},
        {"join", RunsOn::ui, on_paths([](const Parts& parts) { return paths::join(parts); })},
        {"resolve", RunsOn::ui,
         on_paths([](const Parts& parts) { return paths::resolve(parts, current_dir()); })},
        {"normalize", RunsOn::ui,
         on_path([](const std::string& p) { return paths::normalize(p); })},
        {"dirname", RunsOn::ui,
         on_path([](const std::string& p) { return files::parent_directory(p); })},
        {"extname", RunsOn::ui, on_path([](const std::string& p) { return paths::extname(p); })},
        {"is_absolute", RunsOn::ui,
         on_path([](const std::string& p) { return paths::is_absolute(p); })},
        {"basename", RunsOn::ui, answer_with([](const json& args) -> Result<json> {
             auto path = string_arg(args, "path");
             if (!path) return Error{path.error()};
             // With "ext" given it is passed on to basename; otherwise the one-argument form is
             // used.
             auto ext = optional_string_arg(args, "ext");
             if (!ext) return Error{ext.error()};
             return json(ext.value() ? paths::basename(path.value(), *ext.value())
                                     : paths::basename(path.value()));
         })},
    };
}

} // namespace vantor::shell
