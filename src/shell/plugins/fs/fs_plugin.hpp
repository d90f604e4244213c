// The file-system plug-in: read-only access for the page, limited to the scope (the
// application's own directories and what the user picked in dialogs). Every path is resolved
// before it is checked, and the file opened is the one that was checked.
#pragma once

#include "shell/plugin.hpp"
#include "shell/plugins/fs/fs_scope.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace vantor::shell {

// The bytes of the file at `path` when the page may read it through the plug-in (resolved,
// checked against `scope` and opened as checked); otherwise the refusal or the read's failure.
// Other parts of the host that act on a path the page names use this same check.
Result<std::vector<std::uint8_t>> read_file_in_scope(const FsScope& scope, const std::string& path);

class FsPlugin final : public Plugin {
  public:
    explicit FsPlugin(std::shared_ptr<FsScope> scope);
    ~FsPlugin() override;

    std::string_view name() const override { return "fs"; }
    void attach(ShellServices& services) override;
    // Every operation runs on the blocking pool; they are safe alongside each other.
    std::vector<Operation> operations() override;

  private:
    struct LineReader;

    // An operation on the path named by the argument `path`.
    OperationHandler on_path(
        std::function<Result<nlohmann::json>(const std::string&, const nlohmann::json&)> operation);

    Result<std::string> readable(const std::string& path) const;
    Result<nlohmann::json> exists(const std::string& path) const;
    Result<nlohmann::json> mkdir(const std::string& path, bool recursive) const;
    Result<nlohmann::json> read_dir(const std::string& path) const;
    Result<nlohmann::json> read_file(const std::string& path, bool as_text) const;
    Result<nlohmann::json> open_lines(const std::string& path);
    Result<nlohmann::json> next_line(const nlohmann::json& args);

    std::shared_ptr<FsScope> scope_;
    std::mutex readers_mutex_;
    std::map<std::uint64_t, std::unique_ptr<LineReader>> readers_;
    std::uint64_t next_reader_id_ = 1;
};

} // namespace vantor::shell
