// What the file-system plug-in may touch: the application's own directories, and every file or
// folder the user picked in a dialog. Safe to use from any thread.
#pragma once

#include "common/result.hpp"

#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vantor::shell {

struct ScopeEntry {
    enum class Kind { file, directory };
    std::string path; // resolved
    Kind kind = Kind::file;
    bool recursive = false; // directories: everything below, not only the direct children

    bool operator==(const ScopeEntry&) const = default;
};

class FsScope {
  public:
    // The application's configuration, data, cache and log directories: readable throughout,
    // and directories may be created in them at the top level.
    void set_app_dirs(std::vector<std::string> dirs);

    // Grants what the user picked (a save dialog's answer need not exist yet). The path is
    // resolved first, so the grant covers the file the dialog meant even if a link in its path
    // changes later.
    Result<ScopeEntry> allow_picked(std::string_view path, ScopeEntry::Kind kind, bool recursive);
    // Puts back grants kept from an earlier run, without telling the grant listener.
    void restore(const std::vector<ScopeEntry>& entries);
    std::vector<ScopeEntry> picked() const;

    // A file the page may never read, though it lies in the application's directories or was
    // picked: the settings that hold secrets. Resolved at every check, like the directories.
    void withhold(std::string path);

    // Called after every new grant (on the thread that granted).
    void on_grant(std::function<void()> listener);

    // Grants kept from an earlier run are read off the UI thread: until `restored` is ready, every
    // check and every new grant waits for them.
    void wait_for_restore(std::shared_future<void> restored);

    // These take resolved paths.
    bool is_withheld(std::string_view path) const;
    bool may_read(std::string_view path) const;
    bool may_create_dir(std::string_view path) const;

  private:
    std::vector<std::string> resolved_app_dirs() const;
    void await_restore() const;

    mutable std::mutex mutex_;
    std::vector<std::string> app_dirs_;
    std::vector<std::string> withheld_;
    std::vector<ScopeEntry> picked_;
    std::function<void()> listener_;
    std::shared_future<void> restored_;
};

} // namespace vantor::shell
