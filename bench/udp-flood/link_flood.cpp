// Binds the host's UDP link with an event sink that only counts and checks order, lets devsim
// flood it, and prints received/sent and the order check. The page-level figure (the same
// datagrams reaching the page's listeners) is taken by run.sh with the application.
// Usage: bench_udp_link_flood DEVSIM RATE SECONDS
#include "udp/link.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <iostream>
#include <thread>

namespace {

// Counts "udp" events and checks that the flood's sequence numbers arrive in order.
class CountingSink : public vantor::EventSink {
  public:
    void emit(const std::string&, nlohmann::json payload) override {
        const auto& data = payload["data"];
        if (data.size() < 12) return;
        std::uint64_t sequence = 0;
        for (std::size_t b = 4; b < 12; ++b)
            sequence = sequence << 8 | data[b].get<std::uint64_t>();
        if (received_ > 0 && sequence <= last_) out_of_order_ = true;
        last_ = sequence;
        ++received_;
    }
    std::uint64_t received() const { return received_; }
    bool in_order() const { return !out_of_order_; }

  private:
    // The receive loop is one task: emit is never called concurrently.
    std::atomic<std::uint64_t> received_{0};
    std::uint64_t last_ = 0;
    std::atomic<bool> out_of_order_{false};
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: bench_udp_link_flood DEVSIM RATE SECONDS\n";
        return 2;
    }
    vantor::Runtime runtime;
    auto sink = std::make_shared<CountingSink>();
    vantor::udp::Link link;
    link.init(runtime.services(), sink);
    while (!link.local_endpoint()) std::this_thread::sleep_for(std::chrono::milliseconds(5));

    std::string target = "127.0.0.1:" + std::to_string(link.local_endpoint()->port());
    std::vector<std::string> args{argv[1], "--flood",   target, "--rate",
                                  argv[2], "--seconds", argv[3]};
    pid_t child = fork();
    if (child == 0) {
        std::vector<char*> raw;
        for (auto& a : args) raw.push_back(a.data());
        raw.push_back(nullptr);
        execv(raw[0], raw.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // let the last ones through
    auto sent = static_cast<std::uint64_t>(std::stod(argv[2]) * std::stod(argv[3]));
    std::printf("host link: received %llu of %llu datagrams (%.2f%%), in order: %s\n",
                static_cast<unsigned long long>(sink->received()),
                static_cast<unsigned long long>(sent),
                100.0 * double(sink->received()) / double(sent), sink->in_order() ? "yes" : "no");
    return 0;
}
