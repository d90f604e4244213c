// The substitute devices on the network: one UDP socket per locator, one socket hearing
// broadcasts for all of them, beacons heard by the locators, and the timers that make devices
// slow, restart, scan and download firmware. Runs on one io_context thread.
#pragma once

#include "devices.hpp"
#include "options.hpp"

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace devsim {

namespace asio = boost::asio;
using asio::ip::udp;
using Clock = std::chrono::steady_clock;

struct Behaviour {
    bool silent = false, slow = false, lossy = false, erring = false, markup = false;
    // Restarts part-way through a firmware download and never reports how it ended.
    bool rebooting = false;
};

class Simulator {
  public:
    Simulator(asio::io_context& io, Options options);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Binds every socket and starts serving; the reason when a socket cannot be bound.
    std::optional<std::string> start();

    std::size_t locator_count() const { return nodes_.size(); }
    udp::endpoint locator_endpoint(std::size_t i) const;
    // Read these on the io_context's thread (or while it is not running).
    const Locator& locator(std::size_t i) const { return nodes_[i]->device; }
    const Beacon& beacon(std::size_t j) const { return beacons_[j].device; }
    const Behaviour& behaviour(std::size_t i) const { return nodes_[i]->behaviour; }
    // Datagrams the devices have sent so far (for measuring what reaches the other side).
    std::uint64_t sent_count() const { return sent_; }

  private:
    struct Node {
        Node(Locator d, Behaviour b, udp::socket s)
            : device(std::move(d)), behaviour(b), socket(std::move(s)) {}
        Locator device;
        Behaviour behaviour;
        udp::socket socket;
        Clock::time_point silent_until{};
        std::optional<udp::endpoint> scan_requester;
        Clock::time_point scan_until{};
        std::uint8_t scan_mask = 0;
        int operation_channel = 0; // MHz, set by AT+BLESCAN_START=c
        bool updating = false;
        std::vector<std::size_t> heard; // beacons, by index
    };
    struct BeaconNode {
        Beacon device;
        bool erring = false;
        std::size_t primary = 0; // the locator that answers for it
    };

    asio::awaitable<void> receive_loop(udp::socket& socket, bool broadcast);
    void on_datagram(Node& node, const Bytes& bytes, const udp::endpoint& sender);
    void on_text(Node& node, const std::string& text, const udp::endpoint& sender);
    void on_frame(Node& node, const Frame& frame, const udp::endpoint& sender);
    void on_beacon_step(Node& node, const BeaconStep& step, const udp::endpoint& sender);
    void send(Node& node, Bytes bytes, const udp::endpoint& to, Clock::duration after);
    void go_silent(Node& node, Clock::duration after);
    asio::awaitable<void> report_loop();
    asio::awaitable<void> update(Node& node, udp::endpoint sender, std::string location);
    std::size_t node_index(const Node& node) const;

    asio::io_context& io_;
    Options options_;
    std::vector<std::unique_ptr<Node>> nodes_;
    std::vector<BeaconNode> beacons_;
    std::optional<udp::socket> listener_;
    std::mt19937 random_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::uint64_t sent_ = 0;
};

} // namespace devsim
