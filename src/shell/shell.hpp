// The desktop shell: one window with a web view on the embedded page, the bridge between the
// page and the host, and the plug-ins that give the page its operating-system operations.
// This header is free of GTK; everything platform-specific lives in the shell's .cpp files.
#pragma once

#include "common/event_sink.hpp"
#include "common/responder.hpp"
#include "common/result.hpp"
#include "common/version.hpp"
#include "shell/plugin.hpp"

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace vantor::shell {

struct Identity {
    std::string product_name = "Vantor";
    std::string version{vantor::version};
    std::string identifier = "com.vantor.app";
};

struct WindowConfig {
    std::string label = "main";
    std::string title = "Vantor";
    std::string page = "index.html";
    int width = 1200;
    int height = 700;
    bool decorations = false;
    bool resizable = true;
};

// Everything the shell needs to open the application: built once, before the shell runs.
struct Context {
    Identity identity;
    WindowConfig window;
    std::vector<std::string> icons; // PNG bytes, smallest first
};

// Answers the program's own commands; false when the name is not one of them.
using CommandHandler =
    std::function<bool(std::string_view name, nlohmann::json args, Responder respond)>;

// Called once while the shell starts, with the handle that emits events to the page.
using SetupHook = std::function<void(std::shared_ptr<EventSink> events)>;

struct ShellOptions {
    bool automation = false; // let a WebDriver session drive the window (testing builds only)
};

class Shell {
  public:
    explicit Shell(ShellOptions options = {});
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    void add_plugin(std::unique_ptr<Plugin> plugin);
    void set_setup_hook(SetupHook hook);
    void set_command_handler(CommandHandler handler);
    void set_background_executor(BackgroundExecutor executor);
    // While the window is open, a later start asking on `socket` brings it to the front.
    void set_instance_socket(std::string socket);

    // Opens the window and runs the event loop until the window is closed; then waits, at most
    // 30 s, for the program's commands still at work to finish.
    Result<Unit> run(const Context& context);

    // The window closed without the page's answer to a close request (hung, gone or never
    // ready): not a clean end.
    bool closed_by_force() const;

    struct Native;

  private:
    std::unique_ptr<Native> native_;
};

} // namespace vantor::shell
