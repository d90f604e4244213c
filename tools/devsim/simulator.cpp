/*
 * Runs simulated locators and beacons for the application to talk to over UDP. start() binds one
 * socket per locator and an optional shared broadcast listener, then spawns a receive coroutine
 * per socket and, when beacons exist, a report coroutine. Each received datagram goes through
 * on_datagram to text, frame or beacon-step handlers, which answer through send and may start
 * silence, scanning or a firmware download. All handlers share the per-node state in nodes_ and
 * the alive_ flag, which every coroutine and delayed callback checks so nothing touches the
 * simulator after its destructor has run.
 */
#include "simulator.hpp"

#include "firmware.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/address_v4.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <iostream>
#include <sodium.h>

namespace devsim {

namespace {

// Returns the SHA-256 of the bytes as 64 lowercase hex digits, high nibble first.
std::string sha256_hex(const Bytes& bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, bytes.data(), bytes.size());
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (unsigned char b : digest) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

using boost::system::error_code;

// Accepts only "a.b.c.d:port". The last colon splits address from port, and ports above 65535 are
// refused. A negative port such as "-1" wraps to a huge value in stoul, so that check refuses it
// too. Any parse exception yields nullopt.
std::optional<udp::endpoint> parse_endpoint(const std::string& text) {
    auto colon = text.rfind(':');
    if (colon == std::string::npos) return std::nullopt;
    error_code ec;
    auto address = asio::ip::make_address_v4(text.substr(0, colon), ec);
    if (ec) return std::nullopt;
    try {
        unsigned long port = std::stoul(text.substr(colon + 1));
        if (port > 65535) return std::nullopt;
        return udp::endpoint(address, static_cast<std::uint16_t>(port));
    } catch (...) {
        return std::nullopt;
    }
}

// Only the low 24 bits of n are used. For example, n = 0x010203 with prefix c8:47:80 gives
// c8:47:80:01:02:03.
Mac numbered_mac(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::size_t n) {
    return Mac{a, b, c, std::uint8_t(n >> 16), std::uint8_t(n >> 8), std::uint8_t(n)};
}

// For verbose logging: text made only of printable ASCII (0x20 to 0x7E) is shown as is. Anything
// else is shown as hex, so control bytes and binary frames do not garble the terminal.
std::string printable(const Bytes& bytes) {
    std::string text(bytes.begin(), bytes.end());
    bool plain =
        std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
    if (plain) return text;
    std::string hex;
    for (auto b : bytes) {
        static const char digits[] = "0123456789abcdef";
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

} // namespace

Simulator::Simulator(asio::io_context& io, Options options)
    : io_(io), options_(std::move(options)), random_(options_.seed) {}

// Coroutines and timer callbacks hold copies of alive_, so they can see this flag and stop after
// the simulator is gone.
Simulator::~Simulator() { *alive_ = false; }

// Any socket error returns a message at once. Nodes bound before the failure stay in nodes_, but
// no loops are spawned for them.
std::optional<std::string> Simulator::start() {
    error_code ec;
    auto base = asio::ip::make_address_v4(options_.address, ec);
    if (ec) return "invalid address " + options_.address;

    const int n = options_.locators;
    for (int i = 0; i < n; ++i) {
        // Misbehaviours go to the last locators: silent, slow, lossy, erring, markup, rebooting,
        // odd MACs.
        int from_end = n - 1 - i;
        Behaviour behaviour;
        bool odd_mac = false;
        // edge grows by each count in turn, so the bands are counted from the end. For example,
        // with 5 locators, silent = 1 and slow = 2: index 4 is silent, indexes 3 and 2 are slow,
        // and indexes 1 and 0 behave normally.
        int edge = options_.silent;
        if (from_end < edge)
            behaviour.silent = true;
        else if (from_end < (edge += options_.slow))
            behaviour.slow = true;
        else if (from_end < (edge += options_.lossy))
            behaviour.lossy = true;
        else if (from_end < (edge += options_.erring))
            behaviour.erring = true;
        else if (from_end < (edge += options_.markup))
            behaviour.markup = true;
        else if (from_end < (edge += options_.rebooting))
            behaviour.rebooting = true;
        else if (from_end < (edge += options_.odd_macs))
            odd_mac = true;

        auto address =
            options_.consecutive ? asio::ip::address_v4(base.to_uint() + unsigned(i)) : base;
        const std::string& model = behaviour.markup
                                       ? std::string(markup_text)
                                       : options_.models[std::size_t(i) % options_.models.size()];
        // Locator i gets MAC suffix i + 1, so no locator has an all-zero suffix.
        auto node = std::make_unique<Node>(
            Locator(model, numbered_mac(0xc8, 0x47, 0x80, std::size_t(i + 1)), address.to_uint()),
            behaviour, udp::socket(io_));
        if (odd_mac) node->device.report_odd_mac();
        node->socket.open(udp::v4(), ec);
        // Only a shared fixed port needs sharing: with it, the system may give two sockets that
        // ask for any port the same one.
        if (!ec && options_.port != 0)
            node->socket.set_option(asio::socket_base::reuse_address(true), ec);
        if (!ec) node->socket.bind(udp::endpoint(address, options_.port), ec);
        if (ec)
            return "cannot bind locator " + std::to_string(i + 1) + " to " + address.to_string() +
                   ":" + std::to_string(options_.port) + ": " + ec.message();
        nodes_.push_back(std::move(node));
    }

    // Beacon types cycle 0 to 3. Type 2 gets an aa:00:00 prefix with only 16 bits of number; the
    // others get d4:00:10. The last erring_beacons beacons err.
    for (int j = 0; j < options_.beacons; ++j) {
        int type = j % 4;
        Mac mac = type == 2 ? numbered_mac(0xaa, 0, 0, std::size_t(j + 1) & 0xFFFF)
                            : numbered_mac(0xd4, 0x00, 0x10, std::size_t(j + 1));
        BeaconNode beacon{Beacon(type, mac, 2402), j >= options_.beacons - options_.erring_beacons,
                          0};
        // Beacon j is answered for by locator j % n and heard by min(hearers, n) consecutive
        // locators starting there. For example, j = 4, n = 3 and hearers = 2 give primary 1, heard
        // by locators 1 and 2. With no locators, the beacon is heard by none.
        if (n > 0) {
            beacon.primary = std::size_t(j % n);
            for (int k = 0; k < std::min(options_.hearers, n); ++k)
                nodes_[std::size_t((j + k) % n)]->heard.push_back(std::size_t(j));
        }
        beacons_.push_back(std::move(beacon));
    }

    if (!options_.listen.empty()) {
        auto where = parse_endpoint(options_.listen);
        if (!where) return "invalid listening address " + options_.listen;
        listener_.emplace(io_);
        listener_->open(udp::v4(), ec);
        // Broadcast must be enabled to receive broadcast datagrams. reuse_address lets this port
        // be shared with other listeners on the same host.
        if (!ec) listener_->set_option(asio::socket_base::reuse_address(true), ec);
        if (!ec) listener_->set_option(asio::socket_base::broadcast(true), ec);
        if (!ec) listener_->bind(*where, ec);
        if (ec) return "cannot listen on " + options_.listen + ": " + ec.message();
        asio::co_spawn(io_, receive_loop(*listener_, true), asio::detached);
    }
    for (auto& node : nodes_)
        asio::co_spawn(io_, receive_loop(node->socket, false), asio::detached);
    if (!beacons_.empty()) asio::co_spawn(io_, report_loop(), asio::detached);
    return std::nullopt;
}

// Returns an empty endpoint when the socket has no local address, rather than throwing.
udp::endpoint Simulator::locator_endpoint(std::size_t i) const {
    error_code ec;
    return nodes_[i]->socket.local_endpoint(ec);
}

// Returns 0 for a node that is not in nodes_, which is the same as the first locator's index.
std::size_t Simulator::node_index(const Node& node) const {
    for (std::size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].get() == &node) return i;
    return 0;
}

asio::awaitable<void> Simulator::receive_loop(udp::socket& socket, bool broadcast) {
    auto alive = alive_;
    // 65536 bytes holds any UDP datagram, so nothing is truncated.
    Bytes buffer(65536);
    udp::endpoint sender;
    for (;;) {
        error_code ec;
        std::size_t n = co_await socket.async_receive_from(
            asio::buffer(buffer), sender, asio::redirect_error(asio::use_awaitable, ec));
        // alive is checked first, so the socket is not touched once the simulator has gone. Other
        // receive errors only skip that datagram.
        if (!*alive || !socket.is_open() || ec == asio::error::operation_aborted) co_return;
        if (ec) continue;
        Bytes bytes(buffer.begin(), buffer.begin() + long(n));
        if (options_.verbose)
            std::cout << (broadcast ? "broadcast" : "unicast") << " from " << sender << ": "
                      << printable(bytes) << std::endl;
        if (broadcast) {
            // Broadcasts reach every locator, each judging it by its own behaviour. Unicasts reach
            // only the node that owns the receiving socket.
            for (auto& node : nodes_) on_datagram(*node, bytes, sender);
        } else {
            for (auto& node : nodes_)
                if (&node->socket == &socket) on_datagram(*node, bytes, sender);
        }
    }
}

void Simulator::on_datagram(Node& node, const Bytes& bytes, const udp::endpoint& sender) {
    // Silent nodes and nodes inside a restart window drop everything. Lossy nodes drop each
    // datagram with probability options_.loss, one random draw per datagram per node.
    if (node.behaviour.silent || Clock::now() < node.silent_until) return;
    if (node.behaviour.lossy &&
        std::uniform_real_distribution<double>(0, 1)(random_) < options_.loss)
        return;
    if (bytes.size() >= 3 && bytes[0] == 'A' && bytes[1] == 'T' && bytes[2] == '+') {
        on_text(node, std::string(bytes.begin(), bytes.end()), sender);
        return;
    }
    // Datagrams that are neither AT text nor a decodable frame are ignored without an answer.
    if (auto frame = decode(bytes)) {
        if (frame->cmd == cmd_beacon_step) {
            if (auto step = parse_step(frame->data)) on_beacon_step(node, *step, sender);
        } else {
            on_frame(node, *frame, sender);
        }
    }
}

void Simulator::on_text(Node& node, const std::string& text, const udp::endpoint& sender) {
    auto answer = node.device.handle_text(text, node.behaviour.erring);
    Clock::duration delay =
        node.behaviour.slow ? Clock::duration(options_.delay) : Clock::duration::zero();
    // The reply is scheduled before any effect is applied. Because send ignores silence, a
    // restarting node still answers the command that restarted it.
    if (answer.reply) send(node, Bytes(answer.reply->begin(), answer.reply->end()), sender, delay);
    switch (answer.effect) {
    case Effect::restart:
    case Effect::factory_reset:
        go_silent(node, delay);
        break;
    case Effect::update:
        // updating keeps a second AT update command from starting a parallel download while one is
        // running.
        if (!node.updating) {
            node.updating = true;
            asio::co_spawn(io_, update(node, sender, answer.argument), asio::detached);
        }
        break;
    case Effect::scan: {
        node.scan_requester = sender;
        node.scan_until = Clock::now() + options_.scan_time;
        try {
            // The argument is cast to 8 bits. An unparsable one gives mask 31, the lowest five
            // bits.
            node.scan_mask = static_cast<std::uint8_t>(std::stoul(answer.argument));
        } catch (...) {
            node.scan_mask = 31;
        }
        break;
    }
    case Effect::prepare_operation:
        try {
            // The argument is offset from 2399 MHz, so "3" gives 2402, the channel every beacon is
            // created on in start(). On failure the channel is 0, which no beacon uses, so later
            // steps are ignored.
            node.operation_channel = 2399 + std::stoi(answer.argument);
        } catch (...) {
            node.operation_channel = 0;
        }
        break;
    case Effect::none:
        break;
    }
}

void Simulator::on_frame(Node& node, const Frame& frame, const udp::endpoint& sender) {
    auto answer = node.device.handle_frame(frame, node.behaviour.erring);
    Clock::duration delay =
        node.behaviour.slow ? Clock::duration(options_.delay) : Clock::duration::zero();
    if (answer.reply) send(node, encode(*answer.reply), sender, delay);
    // Frame commands have no update or scan effects here; only a restart is acted on.
    if (answer.effect == Effect::restart) go_silent(node, delay);
}

void Simulator::on_beacon_step(Node& node, const BeaconStep& step, const udp::endpoint& sender) {
    std::size_t me = node_index(node);
    for (const auto& target : step.targets) {
        for (auto& beacon : beacons_) {
            // Only the primary locator answers, and only when its operation channel matches the
            // beacon's. The other locators that hear the beacon stay quiet, so each step gets at
            // most one report per beacon.
            if (beacon.device.mac() != target || beacon.primary != me) continue;
            if (beacon.device.channel_mhz() != node.operation_channel) continue;
            auto error = beacon.device.take_step(step, beacon.erring);
            // A report is sent only when take_step returns a value.
            if (!error) continue;
            Frame report{node.device.kind(), node.device.mac(), cmd_beacon_report,
                         beacon.device.answer(step.id, step.index, *error)};
            // The beacon hears the step over the air and answers a moment later.
            auto delay = std::chrono::milliseconds(20) +
                         (node.behaviour.slow ? options_.delay : std::chrono::milliseconds(0));
            send(node, encode(report), sender, delay);
        }
    }
}

void Simulator::send(Node& node, Bytes bytes, const udp::endpoint& to, Clock::duration after) {
    if (options_.verbose) std::cout << "to " << to << ": " << printable(bytes) << std::endl;
    // The shared buffer is held by both the timer and send handlers, so the bytes outlive this
    // call until the asynchronous send completes.
    auto buffer = std::make_shared<Bytes>(std::move(bytes));
    auto deliver = [this, socket = &node.socket, buffer, to, alive = alive_] {
        if (!*alive) return;
        socket->async_send_to(asio::buffer(*buffer), to,
                              [this, buffer, alive](error_code ec, std::size_t) {
                                  // sent_ counts only sends that completed without error.
                                  if (*alive && !ec) ++sent_;
                              });
    };
    if (after <= Clock::duration::zero()) {
        deliver();
        return;
    }
    // The timer captures its own shared_ptr, which keeps it alive until its handler runs.
    auto timer = std::make_shared<asio::steady_timer>(io_, after);
    timer->async_wait([timer, deliver](error_code ec) {
        if (!ec) deliver();
    });
}

void Simulator::go_silent(Node& node, Clock::duration after) {
    // Restarting: nothing is heard or answered, scanning stops.
    node.silent_until = Clock::now() + after + options_.reset_time;
    node.scan_requester.reset();
    node.operation_channel = 0;
}

asio::awaitable<void> Simulator::report_loop() {
    auto alive = alive_;
    asio::steady_timer timer(io_);
    // tick counts report rounds from 0 and is passed to each beacon report.
    for (unsigned tick = 0;; ++tick) {
        timer.expires_after(options_.report_interval);
        error_code ec;
        co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
        if (!*alive || ec) co_return;
        auto now = Clock::now();
        for (auto& node : nodes_) {
            // A node reports only while a scan is requested, before scan_until, and outside any
            // silence. The scan ends after scan_time without being cancelled.
            if (!node->scan_requester || now >= node->scan_until || now < node->silent_until ||
                node->behaviour.silent)
                continue;
            for (std::size_t j : node->heard) {
                const Beacon& beacon = beacons_[j].device;
                // The beacon's offset from 2400 MHz is looked up in scan_channels, and its
                // position there is the bit tested in scan_mask. An offset that is not in the
                // table is never reported.
                int offset = beacon.channel_mhz() - 2400;
                auto bit = std::find(scan_channels.begin(), scan_channels.end(), offset) -
                           scan_channels.begin();
                if (bit >= long(scan_channels.size()) || !(node->scan_mask & (1u << bit))) continue;
                if (node->behaviour.lossy &&
                    std::uniform_real_distribution<double>(0, 1)(random_) < options_.loss)
                    continue;
                Frame report{node->device.kind(), node->device.mac(), cmd_beacon_report,
                             beacon.report(tick)};
                // Reports go to whoever last started the scan, not to the sender of any beacon
                // step.
                send(*node, encode(report), *node->scan_requester, Clock::duration::zero());
            }
        }
    }
}

// sender and location are taken by value because the coroutine outlives the datagram handler that
// spawned it.
asio::awaitable<void> Simulator::update(Node& node, udp::endpoint sender, std::string location) {
    auto alive = alive_;
    auto progress = [&](const std::string& text) {
        if (!*alive) return;
        std::string reply = "+OKBLE_UPDATE=" + text;
        send(node, Bytes(reply.begin(), reply.end()), sender, Clock::duration::zero());
    };
    // Erring nodes fail at once. Rebooting nodes report 0%, then go silent with no final report;
    // both clear updating so a later command can try again.
    if (node.behaviour.erring) {
        progress("Upgrade failed");
        node.updating = false;
        co_return;
    }
    if (node.behaviour.rebooting) {
        progress("Downloading 0%");
        node.updating = false;
        go_silent(node, Clock::duration::zero());
        co_return;
    }
    const ProgressReport report = progress;
    // Downloads from the host that sent the command, at the given location, in update_chunk
    // pieces, forwarding progress texts as replies.
    auto download = co_await download_firmware(sender.address().to_v4(), location,
                                               options_.update_chunk, report);
    // Node refers into nodes_, so nothing is touched if the simulator was destroyed during the
    // download.
    if (!*alive) co_return;
    node.updating = false;
    if (!download.image) {
        progress("Download failed: " + download.error);
        co_return;
    }
    node.device.finish_update();
    // The tests compare this with the image they offered.
    std::cout << "locator " << mac_text(node.device.mac()) << " downloaded " << location << " "
              << download.image->size() << " bytes sha256 " << sha256_hex(*download.image)
              << std::endl;
    progress("Upgrade successful (" + std::to_string(download.image->size()) +
             " bytes), restarting");
    // After success the node restarts, and is unheard for reset_time.
    go_silent(node, Clock::duration::zero());
}

} // namespace devsim
