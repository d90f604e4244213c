// The engine's behaviour, free of sockets: log-in and tokens, the service's state machine, the
// upload check and the record of what was asked. The server feeds it parsed requests.
#pragma once

#include "options.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace engine_sim {

using Clock = std::chrono::steady_clock;

// What an upload turned out to be.
struct UploadReport {
    std::size_t bytes = 0;
    std::string sha256; // hex
    bool opened = false;
    std::string error; // why it did not open
    std::size_t floors = 0;
};

struct Reply {
    unsigned status = 200;
    std::string content_type = "application/json";
    std::string body;
};

// A request as the engine sees it; `operation` is empty for a path the engine does not serve.
struct Call {
    std::string method;
    std::string path;
    std::string authorization;
    std::span<const std::uint8_t> body;
};

class Engine {
  public:
    explicit Engine(Options options);

    // The reason the upload check cannot work (an unusable pass phrase), if any.
    const std::string& setup_error() const { return setup_error_; }

    // Which of the five operations a method and path name, if any.
    static std::optional<Operation> operation_of(const std::string& method,
                                                 const std::string& path);

    // The fault configured for an operation.
    std::optional<Fault> fault(Operation operation) const;

    // Answers one call that is not faulted. `now` drives the service's transitions.
    Reply answer(const Call& call, Clock::time_point now = Clock::now());

    // Records a request line for /sim/log (never headers or bodies).
    void record(const std::string& method, const std::string& path, const std::string& outcome);

    ServiceState state(Clock::time_point now = Clock::now());
    const Options& options() const { return options_; }
    const std::vector<UploadReport>& uploads() const { return uploads_; }
    nlohmann::json log() const;

  private:
    Reply log_in(std::span<const std::uint8_t> body);
    Reply upload(std::span<const std::uint8_t> body);
    // The state as reported: a transition in progress shows as INSTALLING or UNINSTALLING.
    std::string status_text(Clock::time_point now);
    bool authorised(const std::string& authorization) const;
    UploadReport check_upload(std::span<const std::uint8_t> body) const;

    Options options_;
    std::string setup_error_;
    std::array<std::uint8_t, 32> key_{};
    std::set<std::string> tokens_;
    ServiceState state_;
    // A transition in progress: the state it reaches and when.
    std::optional<std::pair<ServiceState, Clock::time_point>> pending_;
    // The start in progress will fail: it shows INSTALLING and ends NOT_INSTALLED.
    bool failing_start_ = false;
    std::vector<UploadReport> uploads_;
    nlohmann::json requests_ = nlohmann::json::array();
};

std::string sha256_hex(std::span<const std::uint8_t> bytes);

} // namespace engine_sim
