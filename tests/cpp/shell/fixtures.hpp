// Test helpers for the shell's GTK-free parts: a scratch directory and shell services without a
// window.
#pragma once

#include "shell/plugin.hpp"
#include "shell/shell.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vantor::shell {
namespace fs = std::filesystem;
}

namespace vantor::shell::testing {

// A fresh directory, removed with everything in it at the end of the test.
class ScratchDir {
  public:
    ScratchDir() {
        std::string templ = (fs::temp_directory_path() / "vantor-shell-XXXXXX").string();
        root_ = fs::path(::mkdtemp(templ.data())).string();
    }
    ~ScratchDir() {
        std::error_code ignored;
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(root_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& root() const { return root_; }
    std::string path(const std::string& relative) const { return root_ + "/" + relative; }

    std::string write(const std::string& relative, const std::string& content) const {
        std::string p = path(relative);
        fs::create_directories(fs::path(p).parent_path());
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }
    std::string read(const std::string& relative) const {
        std::ifstream in(path(relative), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

  private:
    std::string root_;
};

class RecordingSink final : public EventSink {
  public:
    void emit(const std::string& event, nlohmann::json payload) override {
        events.emplace_back(event, std::move(payload));
    }
    std::vector<std::pair<std::string, nlohmann::json>> events;
};

// Services of a shell whose application directories all lie under one root.
class FakeServices final : public ShellServices {
  public:
    explicit FakeServices(std::string root) : root_(std::move(root)) {}
    const Identity& identity() const override { return identity_; }
    EventSink& events() override { return sink; }
    // File work runs at once: the tests see its result when the call returns.
    void in_background(std::function<void()> work) override { work(); }
    void set_intercept_close(bool on) override { intercept_close = on; }
    void acknowledge_close(std::uint64_t) override {}
    void set_link_opener(std::function<void(const std::string&)> opener) override {
        link_opener = std::move(opener);
    }
    std::string config_dir() const override { return root_ + "/config/com.vantor.app"; }
    std::string data_dir() const override { return root_ + "/data/com.vantor.app"; }
    std::string local_data_dir() const override { return data_dir(); }
    std::string cache_dir() const override { return root_ + "/cache/com.vantor.app"; }
    std::string log_dir() const override { return root_ + "/state/com.vantor.app/logs"; }

    RecordingSink sink;
    bool intercept_close = false;
    std::function<void(const std::string&)> link_opener;

  private:
    std::string root_;
    Identity identity_;
};

// Calls an operation of a plug-in's table on this thread, wherever the table says it runs, and
// returns its answer once it has answered.
inline Result<nlohmann::json> call_now(Plugin& plugin, std::string_view operation,
                                       const nlohmann::json& args) {
    for (auto& op : plugin.operations()) {
        if (op.name != operation) continue;
        std::optional<Result<nlohmann::json>> answer;
        op.handler(args, [&](Result<nlohmann::json> r) { answer.emplace(std::move(r)); });
        if (!answer) return Error{"no answer"};
        return std::move(*answer);
    }
    return Error{"the plug-in has no operation " + std::string(operation)};
}

} // namespace vantor::shell::testing
