// The key-value store plug-in: named stores (plain file names such as "store.json") in the
// application's data directory, loaded once per run and shared by every caller. Every operation
// runs on the blocking pool, one after another in the order the page called them.
#pragma once

#include "shell/plugin.hpp"
#include "shell/plugins/store/kv_store.hpp"

#include <map>
#include <memory>
#include <string>

namespace vantor::shell {

class StorePlugin final : public Plugin {
  public:
    std::string_view name() const override { return "store"; }
    void attach(ShellServices& services) override;
    std::vector<Operation> operations() override;

  private:
    using StoreOperation =
        std::function<Result<nlohmann::json>(KeyValueStore&, const nlohmann::json&)>;

    Result<std::string> store_name(const nlohmann::json& args) const;
    Result<nlohmann::json> load(const nlohmann::json& args);
    Result<nlohmann::json> get_store(const nlohmann::json& args);
    // An operation on a loaded store named by the argument `path`.
    OperationHandler on_store(StoreOperation operation);
    // The same for one that also names a `key`.
    OperationHandler on_key(std::function<Result<nlohmann::json>(KeyValueStore&, const std::string&,
                                                                 const nlohmann::json&)>
                                operation);

    std::string dir_;
    std::map<std::string, std::unique_ptr<KeyValueStore>> stores_;
};

// True for a plain file name: no directory part, not hidden, no control characters.
bool valid_store_name(std::string_view name);

} // namespace vantor::shell
