#include "shell/bridge.hpp"

#include "common/answer.hpp"
#include "common/report.hpp"
#include "shell/gobject_ptr.hpp"
#include "shell/main_thread.hpp"

#include <string>

namespace vantor::shell {

namespace {

bool is_plugin_call(std::string_view name) { return name.rfind("plugin:", 0) == 0; }

// Runs one of the program's commands (on any thread): answered exactly once, and counted as
// pending until then, so that the application does not end in the middle of a save.
void run_command(const CommandHandler& commands, PendingCalls& pending, std::string name,
                 nlohmann::json args, Responder respond) {
    Responder once = answer_once(name, std::move(respond), pending.hold());
    if (!commands || !commands(name, std::move(args), once))
        once(Error{"command " + name + " not found"});
}

} // namespace

Bridge::~Bridge() {
    // Services go on emitting events until the runtime stops: they must no longer reach the page.
    events_->attach(nullptr);
}

void Bridge::listen_to(WebKitUserContentManager* content) {
    g_signal_connect(content, "script-message-with-reply-received::vantor",
                     G_CALLBACK(on_script_message), this);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "vantor",
                                                                           nullptr);
    events_->attach([this] { schedule_flush(); });
}

void Bridge::deliver_to(WebKitWebView* view) { view_ = view; }

void Bridge::page_loading() {
    page_ready_ = false;
    batch_in_flight_ = false;
    ++generation_;
    events_->set_ready(false);
}

bool Bridge::finish(std::chrono::milliseconds limit) {
    events_->attach(nullptr);
    return pending_->wait_idle(limit);
}

void Bridge::route(std::string name, nlohmann::json args, Responder respond) {
    if (is_plugin_call(name)) {
        plugins_.call(name, args, answer_once(name, std::move(respond)));
        return;
    }
    run_command(*commands_, *pending_, std::move(name), std::move(args), std::move(respond));
}

CallRoute Bridge::worker_route() const {
    return [commands = commands_, pending = pending_, alive = std::weak_ptr<int>(alive_),
            plugins = &plugins_](std::string name, nlohmann::json args, Responder respond) {
        if (!is_plugin_call(name)) {
            run_command(*commands, *pending, std::move(name), std::move(args), std::move(respond));
            return;
        }
        post_to_ui([alive, plugins, name = std::move(name), args = std::move(args), respond] {
            if (alive.lock()) plugins->call(name, args, respond);
        });
    };
}

gboolean Bridge::on_script_message(WebKitUserContentManager*, JSCValue* message,
                                   WebKitScriptMessageReply* reply, gpointer data) {
    static_cast<Bridge*>(data)->handle_message(message, reply);
    return TRUE;
}

void Bridge::handle_message(JSCValue* message, WebKitScriptMessageReply* reply) {
    auto text_property = [&](const char* name) -> std::string {
        GObjectPtr<JSCValue> value(jsc_value_object_get_property(message, name));
        if (!value || !jsc_value_is_string(value.get())) return {};
        GCharPtr s(jsc_value_to_string(value.get()));
        return s ? std::string(s.get()) : std::string();
    };
    if (!jsc_value_is_object(message)) {
        webkit_script_message_reply_return_error_message(reply, "malformed bridge message");
        return;
    }
    std::string kind = text_property("kind");
    GObjectPtr<JSCContext> js(
        static_cast<JSCContext*>(g_object_ref(jsc_value_get_context(message))));
    if (kind == "ready") {
        page_ready_ = true;
        if (events_->set_ready(true)) schedule_flush();
        GObjectPtr<JSCValue> null_value(jsc_value_new_null(js.get()));
        webkit_script_message_reply_return_value(reply, null_value.get());
        return;
    }
    if (kind != "invoke") {
        webkit_script_message_reply_return_error_message(reply, "malformed bridge message");
        return;
    }
    std::string name = text_property("name");
    auto args = nlohmann::json::parse(text_property("args"), nullptr, false);
    if (args.is_discarded()) args = nlohmann::json::object();

    webkit_script_message_reply_ref(reply);
    auto held_reply = std::shared_ptr<WebKitScriptMessageReply>(
        reply, [](WebKitScriptMessageReply* r) { webkit_script_message_reply_unref(r); });
    auto held_js = std::shared_ptr<JSCContext>(js.release(), GObjectUnref{});
    route(std::move(name), std::move(args), [held_reply, held_js](Result<nlohmann::json> answer) {
        // Serialise where the answer was produced; only the hand-over runs on the UI thread.
        std::string text = answer ? answer_json_text(answer.value()) : answer.error();
        bool ok = answer.ok();
        post_to_ui([held_reply, held_js, text = std::move(text), ok] {
            if (ok) {
                GObjectPtr<JSCValue> value(jsc_value_new_string(held_js.get(), text.c_str()));
                webkit_script_message_reply_return_value(held_reply.get(), value.get());
            } else {
                webkit_script_message_reply_return_error_message(held_reply.get(), text.c_str());
            }
        });
    });
}

void Bridge::schedule_flush() {
    post_to_ui([this, alive = std::weak_ptr<int>(alive_)] {
        if (alive.lock()) flush_events();
    });
}

namespace {

// The page runs one batch at a time and gets the next when it has finished: between two batches
// it draws its frames, and a stalled page holds no more than one batch. A batch takes whatever
// queued up meanwhile, up to its bound.
// One batch's text: the page parses and runs it in one task, so this bounds that task's length
// (about 1,000 beacon reports).
constexpr std::size_t max_batch_bytes = 128 << 10;
// A page seconds behind (a backlog this large) takes batches four times as large: fewer round
// trips, so that it catches up, at the cost of longer frames while it does.
constexpr std::size_t backlog_bytes = 8 << 20;

// The batch as the text of a JavaScript string in single quotes. The page then reads it with
// JSON.parse, which takes a fraction of the time that parsing the same text as a script takes.
std::string delivery_script(const std::string& batch) {
    std::string script = "window.__vantorHost&&window.__vantorHost.deliver(JSON.parse('";
    script.reserve(script.size() + batch.size() + batch.size() / 16 + 8);
    for (char c : batch) {
        switch (c) {
        case '\\':
            script += "\\\\";
            break;
        case '\'':
            script += "\\'";
            break;
        case '\n':
            script += "\\n";
            break;
        case '\r':
            script += "\\r";
            break;
        default:
            script += c;
        }
    }
    script += "'))";
    return script;
}

struct BatchTicket {
    std::weak_ptr<int> alive;
    Bridge* bridge;
    std::uint64_t generation;
};

} // namespace

void Bridge::flush_events() {
    if (auto dropped = events_->take_dropped())
        print_line(stderr, "dropped " + std::to_string(dropped) +
                               " events: the page did not take them in time");
    if (!view_) return;
    // While the page runs a batch the flush stays pending: the finished batch takes the rest, so
    // the queue, not the page, holds what a flood brings.
    if (batch_in_flight_) return;
    bool more = false;
    std::size_t bound =
        events_->queued_bytes() > backlog_bytes ? 4 * max_batch_bytes : max_batch_bytes;
    std::string batch = events_->take_batch(bound, more);
    if (batch.empty()) return;
    std::string script = delivery_script(batch);
    auto ticket = std::make_unique<BatchTicket>(BatchTicket{alive_, this, generation_});
    batch_in_flight_ = true;
    webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, on_batch_done, ticket.release());
}

void Bridge::on_batch_done(GObject* view, GAsyncResult* result, gpointer data) {
    std::unique_ptr<BatchTicket> ticket(static_cast<BatchTicket*>(data));
    // A batch that failed in the page (or whose page went away) is finished all the same.
    GError* raw_error = nullptr;
    GObjectPtr<JSCValue> value(
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &raw_error));
    GErrorPtr error(raw_error);
    if (!ticket->alive.lock()) return;
    Bridge& bridge = *ticket->bridge;
    if (ticket->generation != bridge.generation_) return;
    bridge.batch_in_flight_ = false;
    bridge.flush_events();
}

} // namespace vantor::shell
