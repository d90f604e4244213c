// The registered plug-ins and the capability check in front of them.
#pragma once

#include "common/responder.hpp"
#include "shell/plugin.hpp"

#include <memory>
#include <string_view>
#include <vector>

namespace vantor::shell {

class PluginRegistry {
  public:
    void add(std::unique_ptr<Plugin> plugin) { plugins_.push_back(std::move(plugin)); }

    void attach(ShellServices& services) {
        for (auto& plugin : plugins_) plugin->attach(services);
    }

    // `name` is "plugin:<plugin>|<operation>". Refuses what the grants do not allow, with an
    // error naming the operation; otherwise hands the call to its plug-in.
    void call(std::string_view name, const nlohmann::json& args, Responder respond);

  private:
    std::vector<std::unique_ptr<Plugin>> plugins_;
};

} // namespace vantor::shell
