/*
 * Saves the file grants the scope reports and gives them back to the scope in a later run. attach
 * names the file in the data directory, hands the scope a future and restores on the background
 * pool, fulfilling the promise however the restore ends; every new grant then queues a full
 * rewrite on the pool. The Keeper holds the scope, the file name and the keep flag, and both
 * background tasks share it.
 */
#include "shell/plugins/persisted_scope/persisted_scope.hpp"

#include "common/file_io.hpp"
#include "common/report.hpp"

#include <exception>
#include <future>

namespace vantor::shell {

namespace {

using nlohmann::json;

// Kind is written as "directory" or "file", the same words from_json accepts.
json to_json(const ScopeEntry& entry) {
    return json{{"path", entry.path},
                {"kind", entry.kind == ScopeEntry::Kind::directory ? "directory" : "file"},
                {"recursive", entry.recursive}};
}

// Entries that do not have the expected shape make the whole file untrustworthy.
bool from_json(const json& item, ScopeEntry& entry) {
    if (!item.is_object()) return false;
    auto path = item.find("path");
    auto kind = item.find("kind");
    auto recursive = item.find("recursive");
    // The path must be a non-empty absolute path text: "" and "docs/a" are refused.
    if (path == item.end() || !path->is_string() || path->get_ref<const std::string&>().empty() ||
        path->get_ref<const std::string&>().front() != '/')
        return false;
    if (kind == item.end() || !kind->is_string() || (*kind != "file" && *kind != "directory"))
        return false;
    // "recursive" may be left out but not given as another type; it stays true only for a
    // directory, so a file entry with recursive true loads as not recursive.
    if (recursive != item.end() && !recursive->is_boolean()) return false;
    entry.path = path->get<std::string>();
    entry.kind = *kind == "directory" ? ScopeEntry::Kind::directory : ScopeEntry::Kind::file;
    entry.recursive = entry.kind == ScopeEntry::Kind::directory && recursive != item.end() &&
                      recursive->get<bool>();
    return true;
}

} // namespace

PersistedScopePlugin::PersistedScopePlugin(std::shared_ptr<FsScope> scope)
    : keeper_(std::make_shared<Keeper>()) {
    keeper_->scope = std::move(scope);
}

void PersistedScopePlugin::attach(ShellServices& services) {
    keeper_->file = services.data_dir() + "/" + file_name;
    auto restored = std::make_shared<std::promise<void>>();
    keeper_->scope->wait_for_restore(restored->get_future().share());
    // The task holds its own share of the keeper, so it can finish after the plug-in is gone.
    services.in_background([keeper = keeper_, restored] {
        try {
            keeper->restore();
        } catch (const std::exception& e) {
            fail("earlier file access grants are not available", e.what());
        }
        restored->set_value(); // checks wait for this, whatever became of the file
    });
    // The scope keeps this callback and the keeper keeps the scope: a weak hold breaks the cycle.
    keeper_->scope->on_grant([weak = std::weak_ptr<Keeper>(keeper_), &services] {
        // Each grant queues its own write; persist takes the mutex, so writes run one after
        // another and each saves every grant picked by then.
        if (auto keeper = weak.lock()) services.in_background([keeper] { keeper->persist(); });
    });
}

void PersistedScopePlugin::Keeper::restore() {
    auto content = files::read_if_exists(file);
    // A read error is reported and the run starts without earlier grants.
    if (!content) {
        fail("earlier file access grants are not available", content.error());
        return;
    }
    // No file yet is a normal first run.
    if (!content.value()) return;
    auto parsed = json::parse(*content.value(), nullptr, false);
    std::vector<ScopeEntry> entries;
    // Unparsable JSON, a missing "entries" array or a single bad entry rejects the whole file; no
    // entry is restored from it.
    bool sound = !parsed.is_discarded() && parsed.is_object() && parsed.contains("entries") &&
                 parsed["entries"].is_array();
    if (sound) {
        for (const auto& item : parsed["entries"]) {
            ScopeEntry entry;
            if (!from_json(item, entry)) {
                sound = false;
                break;
            }
            entries.push_back(std::move(entry));
        }
    }
    if (!sound) {
        auto backup = files::set_aside(file);
        {
            // Set under the mutex, since a persist queued by an early grant may already be reading
            // it.
            std::lock_guard lock(mutex);
            keep = backup.ok();
        }
        print_line(stderr,
                   "the file access grants in " + file + " are damaged; " +
                       (backup ? "kept the file as " + backup.value() + " and started without them"
                               : "could not set it aside: " + backup.error()));
        return;
    }
    scope->restore(entries);
}

void PersistedScopePlugin::Keeper::persist() {
    std::lock_guard lock(mutex);
    if (!keep) return;
    json entries = json::array();
    for (const auto& entry : scope->picked()) entries.push_back(to_json(entry));
    auto saved = files::write_atomically(file, json{{"entries", entries}}.dump(2) + "\n");
    if (!saved) fail("could not keep the file access grants", saved.error());
}

} // namespace vantor::shell
