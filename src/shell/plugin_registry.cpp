/*
 * Keeps each added plug-in's operations in a map keyed "<plugin>|<operation>" and routes calls to
 * them. `add` checks the operation table against the grants before registering anything. `call`
 * splits the name, checks the grant, looks up the entry and runs its handler in one of three
 * places: on the caller's thread, on the background executor, or in a per-plug-in queue that runs
 * one call at a time. Each entry holds a shared pointer to its plug-in's `Loaded`, which owns both
 * the plug-in and that queue.
 */
#include "shell/plugin_registry.hpp"

#include "shell/capabilities.hpp"

#include <algorithm>
#include <exception>
#include <set>
#include <stdexcept>

namespace vantor::shell {

// State shared by all entries of one plug-in. `draining` is true while a background task is
// emptying `queue`, and both are guarded by `mutex`.
struct PluginRegistry::Loaded {
    std::shared_ptr<Plugin> plugin;
    // Calls of `pool_in_order` operations waiting for the one before them.
    std::mutex mutex;
    std::deque<std::function<void()>> queue;
    bool draining = false;
};

struct PluginRegistry::Entry {
    std::shared_ptr<Loaded> owner; // keeps the plug-in alive while a call of it runs
    RunsOn runs_on;
    OperationHandler handler;
};

PluginRegistry::PluginRegistry() = default;
PluginRegistry::~PluginRegistry() = default;

void PluginRegistry::add(std::unique_ptr<Plugin> plugin) {
    auto loaded = std::make_shared<Loaded>();
    loaded->plugin = std::move(plugin);
    const std::string_view name = loaded->plugin->name();
    // This is the same "<plugin>|" prefix that `call` builds, so the map keys match the labels
    // callers produce.
    const std::string prefix = std::string(name) + "|";
    auto table = loaded->plugin->operations();
    // The table and the grants name the same operations: checked in full before anything of the
    // plug-in is registered.
    std::set<std::string_view> declared;
    // Duplicates are caught within this table and also against keys already registered, for
    // example a second plug-in that is also named "app".
    for (const auto& op : table)
        if (!declared.insert(op.name).second || entries_.contains(prefix + std::string(op.name)))
            throw std::logic_error("operation " + prefix + std::string(op.name) +
                                   " is declared twice");
    const auto granted = provided_operations(name);
    for (auto op : declared)
        if (std::find(granted.begin(), granted.end(), op) == granted.end())
            throw std::logic_error("operation " + prefix + std::string(op) + " has no grant entry");
    for (auto op : granted)
        if (!declared.contains(op))
            throw std::logic_error("the grant " + prefix + std::string(op) +
                                   " names no operation of the plug-in");
    // This line is reached only when every check above passed, so a throw leaves `entries_` and
    // `plugins_` untouched.
    for (auto& op : table)
        entries_.emplace(prefix + std::string(op.name),
                         std::make_shared<Entry>(Entry{loaded, op.runs_on, std::move(op.handler)}));
    plugins_.push_back(std::move(loaded));
}

void PluginRegistry::attach(ShellServices& services) {
    for (auto& loaded : plugins_) loaded->plugin->attach(services);
}

void PluginRegistry::call(std::string_view name, const nlohmann::json& args, Responder respond) {
    // With no ':' in the name, find gives npos and npos + 1 wraps to 0, so the whole name is used.
    // For example, "plugin:app|name" gives plugin "app" and operation "name". A name without '|'
    // gives an empty operation.
    std::string_view rest = name.substr(name.find(':') + 1);
    auto bar = rest.find('|');
    std::string_view plugin = rest.substr(0, bar);
    std::string_view operation =
        bar == std::string_view::npos ? std::string_view{} : rest.substr(bar + 1);
    std::string label = std::string(plugin) + "|" + std::string(operation);

    // The grant check comes before the lookup, so an operation outside the capabilities is refused
    // even when a plug-in declares it.
    if (check_grant(plugin, operation) == Grant::refused) {
        respond(Error{label + " not allowed: the operation is outside the window's capabilities"});
        return;
    }
    auto found = entries_.find(label);
    if (found == entries_.end()) {
        respond(Error{label + " is not supported by this application"});
        return;
    }
    // Copying the shared pointer keeps the entry, and through it the plug-in, alive while a queued
    // call waits.
    std::shared_ptr<Entry> entry = found->second;
    // A plug-in's own errors name the operation they come from.
    Responder answer = [label, respond](Result<nlohmann::json> result) {
        // Only failures get the label prefix; successful values are passed on as they are.
        if (!result) return respond(Error{label + ": " + result.error()});
        respond(std::move(result));
    };
    auto work = [entry, label, args, answer, respond]() {
        try {
            entry->handler(args, answer);
        } catch (const std::exception& e) {
            // A thrown exception is answered through `respond` rather than `answer`, so the text
            // reads "<label> failed: ..." without the label appearing twice.
            respond(Error{label + " failed: " + e.what()});
        }
    };
    // UI operations run right here on the caller's thread, and so does every operation when no
    // background executor is set. Pool operations go to the executor, and any other kind goes to
    // the plug-in's in-order queue.
    if (entry->runs_on == RunsOn::ui || !background_)
        work();
    else if (entry->runs_on == RunsOn::pool)
        background_(std::move(work));
    else
        run_in_order(entry->owner, std::move(work));
}

void PluginRegistry::run_in_order(std::shared_ptr<Loaded> loaded, std::function<void()> work) {
    {
        std::lock_guard lock(loaded->mutex);
        loaded->queue.push_back(std::move(work));
        // A drain task is already running and will reach this item. Starting a second task would
        // run two calls of the plug-in at once.
        if (loaded->draining) return;
        loaded->draining = true;
    }
    // One task at a time takes the plug-in's queue to its end; the next call starts another.
    background_([loaded]() {
        for (;;) {
            std::function<void()> next;
            {
                std::lock_guard lock(loaded->mutex);
                // `draining` is cleared under the same lock as the emptiness check, so a call that
                // arrives just after this sees false and starts a new task. No queued work is left
                // behind.
                if (loaded->queue.empty()) {
                    loaded->draining = false;
                    return;
                }
                next = std::move(loaded->queue.front());
                loaded->queue.pop_front();
            }
            // The call runs outside the lock, so new calls can be queued while this one works.
            next();
        }
    });
}

} // namespace vantor::shell
