// devsim: substitute locators and beacons on the local network, for rehearsing commissioning
// without hardware and for the network tests and benchmarks.
#include "flood.hpp"
#include "options.hpp"
#include "simulator.hpp"

#include <boost/asio/signal_set.hpp>

#include <iostream>

int main(int argc, char** argv) {
    // argv[0] is skipped; the result is Options, a help request or an error message.
    auto parsed = devsim::parse_options({argv + 1, argv + argc});
    if (std::holds_alternative<devsim::HelpRequested>(parsed)) {
        std::cout << devsim::usage();
        return 0;
    }
    if (auto* error = std::get_if<std::string>(&parsed)) {
        // Argument errors exit with 2 and repeat the usage text; a failed start exits with 1.
        std::cerr << "devsim: " << *error << "\n\n" << devsim::usage();
        return 2;
    }
    const auto& options = std::get<devsim::Options>(parsed);
    // Flood mode sends datagrams only, without the simulator or this io_context.
    if (options.flood) return devsim::run_flood(options);

    boost::asio::io_context io;
    devsim::Simulator simulator(io, options);
    // An empty result means the sockets are ready; the endpoints are listed only after a
    // successful start.
    if (auto error = simulator.start()) {
        std::cerr << "devsim: " << *error << "\n";
        return 1;
    }
    for (std::size_t i = 0; i < simulator.locator_count(); ++i) {
        const auto& locator = simulator.locator(i);
        std::cout << "locator " << i + 1 << ": " << locator.model() << " "
                  << devsim::mac_text(locator.mac()) << " at " << simulator.locator_endpoint(i)
                  << std::endl;
    }
    std::cout << "devsim: " << simulator.locator_count() << " locators, " << options.beacons
              << " beacons"
              << (options.listen.empty() ? "" : ", hearing broadcasts on " + options.listen)
              << "; ready" << std::endl;
    boost::asio::signal_set signals(io, SIGINT, SIGTERM);
    // The only way out of io.run: SIGINT or SIGTERM stops the context so the sent count is printed
    // and main returns 0.
    signals.async_wait([&](boost::system::error_code, int) { io.stop(); });
    io.run();
    std::cout << "devsim: sent " << simulator.sent_count() << " datagrams" << std::endl;
    return 0;
}
