// Helpers shared by the C++ tests.
#pragma once

#include "common/runtime.hpp"

#include <boost/asio/use_future.hpp>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vantor::test {

// A fresh folder, readable by every user, removed with its content at the end of its life.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

// Points XDG_CONFIG_HOME at an empty folder for the rest of the process, so that the project key
// is formed from the built-in default phrase and no developer's settings leak into a test. Call
// it before the first save or open.
void use_private_config_home();

// Runs an awaitable to completion on the runtime's command pool.
template <class T> asio::awaitable<std::optional<T>> optional_of(asio::awaitable<T> work) {
    co_return co_await std::move(work);
}
template <class T> T run_sync(Runtime& runtime, asio::awaitable<T> work) {
    return std::move(
        *asio::co_spawn(runtime.commands(), optional_of(std::move(work)), asio::use_future).get());
}

std::string read_text(const std::string& path);
void write_text(const std::string& path, const std::string& text);

// Writes settings.json with `content` into the configuration folder `config`; nothing: no file.
void write_settings(const TempDir& config, const std::optional<std::string>& content);

// Names in `dir` (not recursive), sorted.
std::vector<std::string> list_names(const std::filesystem::path& dir);

// Deterministic text of `size` bytes that zstd cannot shrink much.
std::string noisy_text(std::size_t size, unsigned seed);

// One zstd frame, without content size, of `size` bytes `byte` written as run-length blocks: a few
// bytes of frame for every 128 KiB of text, as a crafted file would hold gigabytes.
std::vector<std::uint8_t> run_length_frame(std::uint64_t size, char byte);

struct ProgramExit {
    int code = -1;      // exit code, or -signal when killed
    std::string output; // standard output and standard error, interleaved
};

// Runs a program to its end with extra "NAME=value" environment entries.
ProgramExit run_program(const std::vector<std::string>& argv,
                        const std::vector<std::string>& extra_env = {});

// Starts a program without waiting; its output is discarded.
pid_t start_program(const std::vector<std::string>& argv,
                    const std::vector<std::string>& extra_env = {});

// Waits for a child; exit code, or -signal when killed.
int wait_child(pid_t pid);

// Runs `body` in a forked copy of this process and answers the text it returned. The process
// must not have other threads at the time of the call.
std::string in_child(const std::function<std::string()>& body);

} // namespace vantor::test
