// The host's UDP link and a set of substitute devices in one test: the link on a runtime of its
// own, devsim on its own thread.
#pragma once

#include "recording_sink.hpp"
#include "simulator.hpp"
#include "udp/link.hpp"

#include "await.hpp"

#include <thread>

namespace vantor::testing {

// The "udp" payload's bytes as text.
inline std::string text_of(const RecordedEvent& event) {
    // The recorded "data" member is a JSON array of byte values, turned back into text byte for
    // byte.
    auto bytes = event.payload["data"].get<std::vector<std::uint8_t>>();
    return std::string(bytes.begin(), bytes.end());
}

inline std::vector<std::uint8_t> bytes_of(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Runs a devsim Simulator on its own io_context and thread. io_ is declared before simulator_, so
// it exists when simulator_ is built from it and is destroyed after it.
class Devices {
  public:
    explicit Devices(devsim::Options options) : simulator_(io_, std::move(options)) {}
    // io_ is stopped first so that run() returns and the join cannot block.
    ~Devices() {
        io_.stop();
        if (thread_.joinable()) thread_.join();
    }
    // Returns the simulator's error text, or nothing on success. The thread is started only on
    // success.
    std::optional<std::string> start() {
        auto error = simulator_.start();
        if (!error) thread_ = std::thread([this] { io_.run(); });
        return error;
    }
    // Formats the address as "address:port", the same form as the "addr" member of recorded
    // events, so the two can be compared directly.
    std::string addr(std::size_t i) const {
        auto endpoint = simulator_.locator_endpoint(i);
        return endpoint.address().to_string() + ":" + std::to_string(endpoint.port());
    }

  private:
    boost::asio::io_context io_;
    devsim::Simulator simulator_;
    std::thread thread_;
};

// A udp::Link feeding a RecordingSink. The constructor returns only once the link has a local
// endpoint, so sends can follow at once.
class Host {
  public:
    Host() {
        link.init(runtime.services(), sink);
        eventually([&] { return link.local_endpoint().has_value(); });
    }
    // Blocks on the runtime's command queue until the send finishes, and returns its Result.
    Result<Unit> send(const std::string& addr, std::vector<std::uint8_t> data) {
        return await(runtime.commands(), link.send_udp(addr, std::move(data)));
    }
    Result<Unit> broadcast(std::vector<std::uint8_t> data) {
        return await(runtime.commands(), link.broadcast_udp(std::move(data)));
    }
    // Events from `addr` whose text begins with `prefix`.
    std::vector<RecordedEvent> from(const std::string& addr, const std::string& prefix = "") const {
        std::vector<RecordedEvent> out;
        // rfind(prefix, 0) == 0 means "starts with", so an empty prefix matches every event from
        // addr.
        for (auto& e : sink->events())
            if (e.payload["addr"] == addr && text_of(e).rfind(prefix, 0) == 0) out.push_back(e);
        return out;
    }
    // Returns false if fewer than count matching events have arrived within the timeout. Tests use
    // this to check that a device stayed silent.
    bool wait_from(const std::string& addr, const std::string& prefix, std::size_t count = 1,
                   std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        return sink->wait_until(
            [&](const std::vector<RecordedEvent>& events) {
                std::size_t n = 0;
                for (auto& e : events)
                    if (e.payload["addr"] == addr && text_of(e).rfind(prefix, 0) == 0) ++n;
                return n >= count;
            },
            timeout);
    }

    Runtime runtime;
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    udp::Link link;
};

} // namespace vantor::testing
