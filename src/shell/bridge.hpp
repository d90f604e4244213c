// The page bridge: calls from the page (one script message with reply per call) routed to the
// plug-ins or the program's commands, and the host's events delivered to the page in batches.
#pragma once

#include "common/responder.hpp"
#include "shell/bridge_events.hpp"
#include "shell/pending_calls.hpp"
#include "shell/plugin_registry.hpp"
#include "shell/shell.hpp"

#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace vantor::shell {

// Routes one call that arrived off the UI thread; answers exactly once.
using CallRoute = std::function<void(std::string name, nlohmann::json args, Responder respond)>;

class Bridge {
  public:
    explicit Bridge(PluginRegistry& plugins) : plugins_(plugins) {}
    ~Bridge();
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    void set_command_handler(CommandHandler handler) { *commands_ = std::move(handler); }

    // Takes the page's messages from `content` for as long as this object lives.
    void listen_to(WebKitUserContentManager* content);
    // The view events go to; nothing once it is gone.
    void deliver_to(WebKitWebView* view);
    // A new document has no listeners yet, and a page whose web process ended has none left:
    // events wait until it says it is ready.
    void page_loading();
    // The page has said it is ready, and has not begun to load anew since.
    bool page_ready() const { return page_ready_; }

    std::shared_ptr<BridgeEvents> events() const { return events_; }

    // A call that arrives on a worker (the bulk endpoint): a command runs there, a plug-in
    // operation on the UI thread as always. The route holds only what it shares with the
    // bridge: it may run after the shell is gone.
    CallRoute worker_route() const;
    // Counts a call as pending from its arrival, before a worker has taken it.
    std::shared_ptr<void> hold_pending() { return pending_->hold(); }

    // Stops delivering events, then waits, at most `limit`, for the program's commands still
    // at work (a save): false when some were still running.
    bool finish(std::chrono::milliseconds limit);

  private:
    static gboolean on_script_message(WebKitUserContentManager*, JSCValue* message,
                                      WebKitScriptMessageReply* reply, gpointer data);
    void handle_message(JSCValue* message, WebKitScriptMessageReply* reply);
    // Routes one call, on the UI thread: plug-in operations through the capability check to
    // their plug-in, everything else to the program's command handler. Answers exactly once.
    void route(std::string name, nlohmann::json args, Responder respond);
    void schedule_flush();
    void flush_events();
    static void on_batch_done(GObject* view, GAsyncResult* result, gpointer data);

    PluginRegistry& plugins_;
    // Shared with the routes handed to workers; set before the page loads.
    std::shared_ptr<CommandHandler> commands_ = std::make_shared<CommandHandler>();
    std::shared_ptr<PendingCalls> pending_ = std::make_shared<PendingCalls>();
    // Work queued for the UI thread checks this before it touches the bridge.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::shared_ptr<BridgeEvents> events_ = std::make_shared<BridgeEvents>();
    WebKitWebView* view_ = nullptr;
    bool page_ready_ = false;
    // The page has been handed a batch and not yet run it. A new document starts a new
    // generation, which the old document's batch no longer touches.
    bool batch_in_flight_ = false;
    std::uint64_t generation_ = 0;
};

} // namespace vantor::shell
