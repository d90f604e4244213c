// The key-value store plug-in: named stores (plain file names such as "store.json") in the
// application's data directory, loaded once per run and shared by every caller.
#pragma once

#include "shell/kv_store.hpp"
#include "shell/plugin.hpp"

#include <map>
#include <memory>
#include <string>

namespace vantor::shell {

class StorePlugin final : public Plugin {
  public:
    std::string_view name() const override { return "store"; }
    void attach(ShellServices& services) override;
    void call(std::string_view operation, const nlohmann::json& args, Responder respond) override;

  private:
    Result<nlohmann::json> run(std::string_view operation, const nlohmann::json& args);
    Result<nlohmann::json> load(const std::string& store, const nlohmann::json& args);
    Result<KeyValueStore*> loaded(const std::string& store);

    std::string dir_;
    std::map<std::string, std::unique_ptr<KeyValueStore>> stores_;
};

// True for a plain file name: no directory part, not hidden, no control characters.
bool valid_store_name(std::string_view name);

} // namespace vantor::shell
