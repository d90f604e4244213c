// engine-sim's command line.
#pragma once

#include "command_line.hpp"

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine_sim {

using namespace std::chrono_literals;

// The engine's five operations.
enum class Operation { auth, upload, status, stop, start };

// How an operation misbehaves instead of doing its work.
enum class Fault {
    html,         // 200 with an HTML page
    empty,        // 200 with an empty body
    server_error, // 500
    hang,         // never answers
    refuse,       // closes the connection without an answer
    no_token,     // (log in) 200 with JSON that holds no token
};

enum class ServiceState { running, not_installed };

struct Options {
    std::string address = "127.0.0.1";
    std::uint16_t port = 8880;
    // The log-in password; there is none built in.
    std::string password;
    // The project pass phrase that checks uploads: given, or read from settings.json in
    // `config_dir` (the application's own configuration directory when absent).
    std::optional<std::string> passphrase;
    std::optional<std::string> config_dir;

    ServiceState initial_state = ServiceState::running;
    std::chrono::milliseconds stop_delay = 500ms;
    std::chrono::milliseconds start_delay = 500ms;
    // The stop request is accepted but the service keeps running.
    bool stuck_running = false;
    // The start request is accepted, the service shows INSTALLING and falls back to NOT_INSTALLED.
    bool start_fails = false;
    std::map<Operation, Fault> faults;
    // Bytes per second at which upload bodies are read; 0 reads as fast as they come.
    std::size_t read_rate = 0;
    std::size_t max_upload = std::size_t(1) << 30;
    // Where each checked upload is written, byte for byte; empty for nowhere.
    std::string save_upload;
    bool verbose = false;
};

std::string usage();

using command_line::HelpRequested;
// The options, or the reason the command line is wrong.
std::variant<Options, HelpRequested, std::string>
parse_options(const std::vector<std::string>& args);

std::string operation_name(Operation operation);
std::string state_text(ServiceState state);

} // namespace engine_sim
