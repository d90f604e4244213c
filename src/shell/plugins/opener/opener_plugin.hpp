// The opener plug-in: web links and addresses open in the system's default application, and a
// file can be shown in its folder. Only http:, https:, mailto: and tel: addresses are opened;
// page links meant for outside the web view take the same way.
#pragma once

#include "shell/plugin.hpp"

#include <functional>
#include <memory>
#include <string>

namespace vantor::shell {

using LaunchDone = std::function<void(Result<Unit>)>;

// Hands addresses and files to the desktop.
class Launcher {
  public:
    virtual ~Launcher() = default;
    virtual void open_url(const std::string& url, LaunchDone done) = 0;
    // Shows `path` (absolute, resolved) selected in the file manager.
    virtual void reveal(const std::string& path, LaunchDone done) = 0;
};

class OpenerPlugin final : public Plugin {
  public:
    explicit OpenerPlugin(std::shared_ptr<Launcher> launcher) : launcher_(std::move(launcher)) {}

    std::string_view name() const override { return "opener"; }
    void attach(ShellServices& services) override;
    // Both hand their target to the desktop on the UI thread.
    std::vector<Operation> operations() override;

  private:
    std::shared_ptr<Launcher> launcher_;
};

// Why `url` may not be opened, or nothing when it may.
std::optional<std::string> refuse_url(std::string_view url);

// Opens addresses in the default application and shows files in the file manager.
std::shared_ptr<Launcher> make_desktop_launcher();

} // namespace vantor::shell
