// The page bridge: calls from the page (one script message with reply per call) routed to the
// plug-ins or the program's commands, and the host's events delivered to the page in batches.
#pragma once

#include "common/responder.hpp"
#include "shell/bridge_events.hpp"
#include "shell/plugin_registry.hpp"
#include "shell/shell.hpp"

#include <webkit2/webkit2.h>

#include <memory>

namespace vantor::shell {

class Bridge {
  public:
    explicit Bridge(PluginRegistry& plugins) : plugins_(plugins) {}

    void set_command_handler(CommandHandler handler) { commands_ = std::move(handler); }

    // Takes the page's messages from `content` for as long as this object lives.
    void listen_to(WebKitUserContentManager* content);
    // The view events go to; nothing once it is gone.
    void deliver_to(WebKitWebView* view);
    // A new document has no listeners yet: events wait until it says it is ready.
    void page_loading() { events_->set_ready(false); }

    std::shared_ptr<BridgeEvents> events() const { return events_; }

    // Runs one of the program's commands; false when there is no such command.
    bool run_command(std::string_view name, nlohmann::json args, const Responder& respond);

  private:
    static gboolean on_script_message(WebKitUserContentManager*, JSCValue* message,
                                      WebKitScriptMessageReply* reply, gpointer data);
    void handle_message(JSCValue* message, WebKitScriptMessageReply* reply);
    // Routes one call: plug-in operations to their plug-in, everything else to the program's
    // command handler. Answers exactly once.
    void route(std::string name, nlohmann::json args, Responder respond);
    void schedule_flush();
    void flush_events();

    PluginRegistry& plugins_;
    CommandHandler commands_;
    std::shared_ptr<BridgeEvents> events_ = std::make_shared<BridgeEvents>();
    WebKitWebView* view_ = nullptr;
};

} // namespace vantor::shell
