// Serves one file with the application's file server until interrupted; prints its port.
// Usage: bench_serve_file FILE NAME
#include "http/server.hpp"

#include <boost/asio/signal_set.hpp>

#include <condition_variable>
#include <fstream>
#include <iostream>
#include <iterator>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: bench_serve_file FILE NAME\n";
        return 2;
    }
    // The whole file is read into memory once and registered under NAME as an immutable shared
    // buffer.
    std::ifstream in(argv[1], std::ios::binary);
    vantor::http::Bytes bytes((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    vantor::http::FileTable files;
    files.put(argv[2], std::make_shared<const vantor::http::Bytes>(std::move(bytes)));

    // The same runtime shape as the application: two service threads.
    vantor::Runtime runtime;
    // Port 0 lets the system choose a free port; the chosen port is printed so a client can find
    // it.
    auto port = vantor::http::start_server(
        runtime.services(), files,
        boost::asio::ip::tcp::endpoint(boost::asio::ip::address_v4::any(), 0));
    if (!port) {
        std::cerr << "cannot listen: " << port.error() << "\n";
        return 1;
    }
    std::cout << "port " << port.value() << std::endl;

    std::mutex mutex;
    std::condition_variable stopped;
    bool stop = false;
    boost::asio::signal_set signals(runtime.services(), SIGINT, SIGTERM);
    // The handler runs on a service thread. The main thread sleeps on the condition variable, and
    // the flag under the mutex keeps a spurious wake-up from ending it early.
    signals.async_wait([&](boost::system::error_code, int) {
        std::lock_guard lock(mutex);
        stop = true;
        stopped.notify_all();
    });
    std::unique_lock lock(mutex);
    stopped.wait(lock, [&] { return stop; });
    return 0;
}
