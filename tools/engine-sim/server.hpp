// The engine's HTTP/1.1 server: one coroutine per connection on one io_context thread, CORS on
// every answer (preflights included), upload bodies read at the configured rate, and the
// configured faults acted out on the wire.
#pragma once

#include "engine.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <memory>
#include <optional>
#include <string>

namespace engine_sim {

namespace asio = boost::asio;
using asio::ip::tcp;

class Server {
  public:
    Server(asio::io_context& io, Engine& engine);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds and starts accepting; the reason when the address cannot be bound.
    std::optional<std::string> start();
    tcp::endpoint endpoint() const;

    struct State; // shared with the connections, which may outlive a stopped server briefly

  private:
    std::shared_ptr<State> state_;
};

} // namespace engine_sim
