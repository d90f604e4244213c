// The persisted-scope plug-in: what the user picked in dialogs stays readable in later runs. The
// grants live in a small file of the application's data directory, rewritten after every new
// grant; a damaged file is set aside and the run starts with no earlier grants. The file is read
// and written on the blocking pool.
#pragma once

#include "shell/plugin.hpp"
#include "shell/plugins/fs/fs_scope.hpp"

#include <memory>
#include <mutex>
#include <string>

namespace vantor::shell {

class PersistedScopePlugin final : public Plugin {
  public:
    explicit PersistedScopePlugin(std::shared_ptr<FsScope> scope);

    std::string_view name() const override { return "persisted-scope"; }
    void attach(ShellServices& services) override;
    // The page has nothing to call here: the plug-in works on its own.
    std::vector<Operation> operations() override { return {}; }

    static constexpr const char* file_name = ".persisted-scope.json";

  private:
    // Shared with the work still running on the pool.
    struct Keeper {
        std::shared_ptr<FsScope> scope;
        std::string file;
        std::mutex mutex; // one write at a time, each of the grants as they are then
        bool keep = true; // off when a damaged file could not be set aside: never write over it

        void restore();
        void persist();
    };

    std::shared_ptr<Keeper> keeper_;
};

} // namespace vantor::shell
