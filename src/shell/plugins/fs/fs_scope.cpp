/*
 * Keeps the file-system grants behind one mutex and answers checks against them. Picked grants are
 * stored resolved, while the application directories and the withheld files are stored as given
 * and resolved at each check. Every check and every new grant first waits on the restore future,
 * so grants from an earlier run are in place before anything is decided. The lists are copied out
 * under the lock before they are resolved, so file-system calls run without holding it.
 */
#include "shell/plugins/fs/fs_scope.hpp"

#include "shell/fs_path.hpp"

#include <algorithm>

namespace vantor::shell {

namespace {

// A file grant matches only its exact path. A directory grant matches itself, everything below it
// when recursive, and otherwise only its direct children. For a non-recursive grant of /d, /d/a
// matches but /d/a/b does not.
bool covers(const ScopeEntry& entry, std::string_view path) {
    if (entry.kind == ScopeEntry::Kind::file) return path == entry.path;
    if (path == entry.path) return true;
    return entry.recursive ? is_within(path, entry.path) : is_child_of(path, entry.path);
}

} // namespace

void FsScope::set_app_dirs(std::vector<std::string> dirs) {
    std::lock_guard lock(mutex_);
    app_dirs_ = std::move(dirs);
}

void FsScope::wait_for_restore(std::shared_future<void> restored) {
    std::lock_guard lock(mutex_);
    restored_ = std::move(restored);
}

// The future is copied under the lock and waited on outside it, so the wait does not hold the
// mutex. A future that was never set is not valid, and no wait happens.
void FsScope::await_restore() const {
    std::shared_future<void> restored;
    {
        std::lock_guard lock(mutex_);
        restored = restored_;
    }
    if (restored.valid()) restored.wait();
}

Result<ScopeEntry> FsScope::allow_picked(std::string_view path, ScopeEntry::Kind kind,
                                         bool recursive) {
    await_restore();
    auto resolved = resolve_physical(path);
    if (!resolved) return Error{resolved.error()};
    // Only a directory grant can be recursive; for a file grant the flag is ignored.
    ScopeEntry entry{std::move(resolved.value()), kind,
                     kind == ScopeEntry::Kind::directory && recursive};
    std::function<void()> listener;
    {
        std::lock_guard lock(mutex_);
        auto same = std::find_if(picked_.begin(), picked_.end(), [&](const ScopeEntry& e) {
            return e.path == entry.path && e.kind == entry.kind;
        });
        if (same == picked_.end()) {
            picked_.push_back(entry);
        } else if (same->recursive || !entry.recursive) {
            return entry; // nothing new
        } else {
            same->recursive = true;
        }
        // The listener is copied under the lock and called after the lock is released, so it may
        // call back into the scope.
        listener = listener_;
    }
    if (listener) listener();
    return entry;
}

// This does not wait on the restore future. Exact duplicates are skipped, but the same path with a
// different recursive flag is added as a second entry.
void FsScope::restore(const std::vector<ScopeEntry>& entries) {
    std::lock_guard lock(mutex_);
    for (const auto& entry : entries)
        if (std::find(picked_.begin(), picked_.end(), entry) == picked_.end())
            picked_.push_back(entry);
}

std::vector<ScopeEntry> FsScope::picked() const {
    await_restore();
    std::lock_guard lock(mutex_);
    return picked_;
}

void FsScope::withhold(std::string path) {
    std::lock_guard lock(mutex_);
    withheld_.push_back(std::move(path));
}

void FsScope::on_grant(std::function<void()> listener) {
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
}

std::vector<std::string> FsScope::resolved_app_dirs() const {
    std::vector<std::string> dirs;
    {
        std::lock_guard lock(mutex_);
        dirs = app_dirs_;
    }
    // Resolved at every check: the directories may be created, or be links, after start-up.
    std::vector<std::string> out;
    for (const auto& dir : dirs)
        if (auto resolved = resolve_physical(dir)) out.push_back(std::move(resolved.value()));
    return out;
}

bool FsScope::is_withheld(std::string_view path) const {
    std::vector<std::string> withheld;
    {
        std::lock_guard lock(mutex_);
        withheld = withheld_;
    }
    return std::any_of(withheld.begin(), withheld.end(), [&](const std::string& file) {
        auto resolved = resolve_physical(file);
        return resolved && resolved.value() == path;
    });
}

bool FsScope::may_read(std::string_view path) const {
    await_restore();
    // A withheld file is refused even inside an application directory or a picked grant.
    if (is_withheld(path)) return false;
    for (const auto& dir : resolved_app_dirs())
        if (is_within(path, dir)) return true;
    std::lock_guard lock(mutex_);
    return std::any_of(picked_.begin(), picked_.end(),
                       [&](const ScopeEntry& e) { return covers(e, path); });
}

bool FsScope::may_create_dir(std::string_view path) const {
    await_restore();
    // Only the application directories allow creation; picked grants never do.
    for (const auto& dir : resolved_app_dirs())
        if (path == dir || is_child_of(path, dir)) return true;
    return false;
}

} // namespace vantor::shell
