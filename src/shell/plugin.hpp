// A shell plug-in: a named group of operations the page may call as "plugin:<name>|<operation>".
#pragma once

#include "common/event_sink.hpp"
#include "common/responder.hpp"

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebView WebKitWebView;

namespace vantor::shell {

struct Identity;

// What the shell offers its plug-ins once the window exists. Used on the UI thread only.
class ShellServices {
  public:
    virtual ~ShellServices() = default;
    virtual const Identity& identity() const = 0;
    virtual GtkWindow* window() const = 0;
    virtual WebKitWebView* web_view() const = 0;
    // The host's event path to the page (also safe from other threads).
    virtual EventSink& events() = 0;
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

class Plugin {
  public:
    virtual ~Plugin() = default;
    virtual std::string_view name() const = 0;
    // Called once the window exists, before the page loads.
    virtual void attach(ShellServices& services) { (void)services; }
    // Runs on the UI thread; answers through `respond`, now or later.
    virtual void call(std::string_view operation, const nlohmann::json& args, Responder respond) = 0;
};

} // namespace vantor::shell
