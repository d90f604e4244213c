// The registered plug-ins, the capability check in front of them, and the threads their
// operations run on.
#pragma once

#include "common/responder.hpp"
#include "shell/plugin.hpp"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vantor::shell {

class PluginRegistry {
  public:
    PluginRegistry();
    ~PluginRegistry();
    PluginRegistry(const PluginRegistry&) = delete;
    PluginRegistry& operator=(const PluginRegistry&) = delete;

    // Reads the plug-in's table. A table that declares an operation twice, declares one without
    // a grant, or leaves out one its grants name is a programming error: nothing of it is added.
    void add(std::unique_ptr<Plugin> plugin);
    // Where pool operations run; without one (tests) they run at once on the caller's thread.
    void set_background(BackgroundExecutor background) { background_ = std::move(background); }

    void attach(ShellServices& services);

    // `name` is "plugin:<plugin>|<operation>". Refuses what the grants do not allow, with an
    // error naming the operation; answers a granted operation no plug-in declares as not
    // supported; otherwise runs the handler where its entry says. Called on the UI thread.
    void call(std::string_view name, const nlohmann::json& args, Responder respond);

  private:
    struct Entry;
    struct Loaded;

    void run_in_order(std::shared_ptr<Loaded> loaded, std::function<void()> work);

    BackgroundExecutor background_;
    std::vector<std::shared_ptr<Loaded>> plugins_;
    std::map<std::string, std::shared_ptr<Entry>, std::less<>> entries_; // "<plugin>|<operation>"
};

} // namespace vantor::shell
