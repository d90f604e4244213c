// engine-sim: a substitute positioning engine, for rehearsing a deployment on one machine and for
// the tests of the deployment page.
#include "options.hpp"
#include "server.hpp"

#include <boost/asio/signal_set.hpp>

#include <iostream>

// Exit codes: 0 after --help or a signalled stop, 2 for a wrong command line (the error is
// followed by the usage text), and 1 when uploads cannot be checked or the server cannot bind.
int main(int argc, char** argv) {
    auto parsed = engine_sim::parse_options({argv + 1, argv + argc});
    if (std::holds_alternative<engine_sim::HelpRequested>(parsed)) {
        std::cout << engine_sim::usage();
        return 0;
    }
    if (auto* error = std::get_if<std::string>(&parsed)) {
        std::cerr << "engine-sim: " << *error << "\n\n" << engine_sim::usage();
        return 2;
    }
    engine_sim::Engine engine(std::get<engine_sim::Options>(std::move(parsed)));
    if (!engine.setup_error().empty()) {
        std::cerr << "engine-sim: uploads cannot be checked: " << engine.setup_error() << "\n";
        return 1;
    }
    boost::asio::io_context io;
    engine_sim::Server server(io, engine);
    if (auto error = server.start()) {
        std::cerr << "engine-sim: " << *error << "\n";
        return 1;
    }
    // The endpoint is read back from the bound socket because --port 0 lets the system choose;
    // std::endl flushes the ready line so a process watching the output sees it at once.
    const auto endpoint = server.endpoint();
    std::cout << "engine-sim: listening on http://" << endpoint.address().to_string() << ":"
              << endpoint.port() << ", service " << engine_sim::state_text(engine.state())
              << "; ready" << std::endl;
    boost::asio::signal_set signals(io, SIGINT, SIGTERM);
    // SIGINT or SIGTERM stops the io_context, which makes run() return and main exit with 0.
    signals.async_wait([&](boost::system::error_code, int) { io.stop(); });
    io.run();
    return 0;
}
