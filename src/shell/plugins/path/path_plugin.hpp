// The path plug-in: path text operations and the well-known directories (the user's documents
// folder, the application's data directory and the like).
#pragma once

#include "shell/plugin.hpp"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace vantor::shell {

// The user's own directories by name ("home", "document", "download", "config", "temp", ...);
// nothing when the system does not know one.
using UserDirLookup = std::function<std::optional<std::string>(std::string_view name)>;

class PathPlugin final : public Plugin {
  public:
    explicit PathPlugin(UserDirLookup user_dirs) : user_dirs_(std::move(user_dirs)) {}

    std::string_view name() const override { return "path"; }
    void attach(ShellServices& services) override;
    // Text operations and lookups: all of them answer at once on the UI thread.
    std::vector<Operation> operations() override;

  private:
    Result<nlohmann::json> resolve_directory(const nlohmann::json& args) const;

    UserDirLookup user_dirs_;
    std::map<std::string, std::string, std::less<>> app_dirs_;
};

// The names resolve_directory takes for the user's directories.
bool is_user_dir_name(std::string_view name);

// The user's directories as the desktop names them (XDG user directories).
UserDirLookup desktop_user_dirs();

} // namespace vantor::shell
