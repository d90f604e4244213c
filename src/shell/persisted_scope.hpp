// The persisted-scope plug-in: what the user picked in dialogs stays readable in later runs. The
// grants live in a small file of the application's data directory, rewritten after every new
// grant; a damaged file is set aside and the run starts with no earlier grants.
#pragma once

#include "shell/fs_scope.hpp"
#include "shell/plugin.hpp"

#include <memory>
#include <string>

namespace vantor::shell {

class PersistedScopePlugin final : public Plugin {
  public:
    explicit PersistedScopePlugin(std::shared_ptr<FsScope> scope) : scope_(std::move(scope)) {}

    std::string_view name() const override { return "persisted-scope"; }
    void attach(ShellServices& services) override;
    // The page has nothing to call here: the plug-in works on its own.
    void call(std::string_view operation, const nlohmann::json& args, Responder respond) override;

    static constexpr const char* file_name = ".persisted-scope.json";

  private:
    void restore();
    void persist() const;

    std::shared_ptr<FsScope> scope_;
    std::string file_;
    bool keep_ = true; // off when a damaged file could not be set aside: never write over it
};

} // namespace vantor::shell
