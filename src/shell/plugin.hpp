// A shell plug-in: a named group of operations the page may call as "plugin:<name>|<operation>".
// Each plug-in declares its operations once, in one table saying where each one runs; the
// registry checks the grant and runs the handler there.
#pragma once

#include "common/event_sink.hpp"
#include "common/responder.hpp"

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace vantor::shell {

struct Identity;

// Runs a function off the UI thread, on the blocking pool.
using BackgroundExecutor = std::function<void(std::function<void()>)>;

// What the shell offers its plug-ins once the window exists. Used on the UI thread only.
class ShellServices {
  public:
    virtual ~ShellServices() = default;
    virtual const Identity& identity() const = 0;
    // The host's event path to the page (also safe from other threads).
    virtual EventSink& events() = 0;
    // Runs `work` on the blocking pool: file reads and writes never happen on the UI thread.
    virtual void in_background(std::function<void()> work) = 0;
    // While on, a close requested by the window manager becomes the page event
    // "window-close-requested" instead of closing the window.
    virtual void set_intercept_close(bool on) = 0;
    // The page has received close request `id` (the payload of "window-close-requested"). A
    // request not acknowledged within five seconds closes the window without the page.
    virtual void acknowledge_close(std::uint64_t id) = 0;
    // Where page links meant for outside the web view go (the opener plug-in sets it). Without
    // one, such links are not followed at all.
    virtual void set_link_opener(std::function<void(const std::string& uri)> opener) = 0;
    // Per-user directories named by the application's identifier.
    virtual std::string config_dir() const = 0;
    virtual std::string data_dir() const = 0;
    virtual std::string local_data_dir() const = 0;
    virtual std::string cache_dir() const = 0;
    virtual std::string log_dir() const = 0;
};

// Where an operation runs.
enum class RunsOn {
    ui,            // the UI thread: anything that touches the window or a dialog
    pool,          // the blocking pool, alongside other calls of the plug-in
    pool_in_order, // the blocking pool, one call of the plug-in after another in arrival order
};

// Answers through `respond`, now or later, exactly once.
using OperationHandler = std::function<void(const nlohmann::json& args, Responder respond)>;

struct Operation {
    std::string_view name;
    RunsOn runs_on;
    OperationHandler handler;
};

// A handler that answers at once with what `fn(args)` returns.
template <class Fn> OperationHandler answer_with(Fn fn) {
    return
        [fn = std::move(fn)](const nlohmann::json& args, Responder respond) { respond(fn(args)); };
}

class Plugin {
  public:
    virtual ~Plugin() = default;
    virtual std::string_view name() const = 0;
    // Called once the window exists, before the page loads.
    virtual void attach(ShellServices& services) { (void)services; }
    // The plug-in's operations; read once, when the plug-in is registered.
    virtual std::vector<Operation> operations() = 0;
};

} // namespace vantor::shell
