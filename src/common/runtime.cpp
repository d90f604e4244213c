/*
 * Starts the service threads on construction; stop, which the destructor also runs, halts and
 * joins every executor.
 */
#include "runtime.hpp"

#include "common/report.hpp"

namespace vantor {

Runtime::Runtime(unsigned service_threads, unsigned command_threads, unsigned blocking_threads)
    : io_work_(asio::make_work_guard(io_)), commands_(command_threads),
      blocking_(blocking_threads) {
    for (unsigned i = 0; i < service_threads; ++i)
        io_threads_.emplace_back([this] {
            // An exception escaping a handler must not end the thread silently: keep serving.
            for (;;) {
                try {
                    // io_work_ keeps run from returning until stop; an exception is reported and
                    // run is entered again.
                    io_.run();
                    return;
                } catch (...) {
                    fail("service thread", std::current_exception());
                }
            }
        });
}

Runtime::~Runtime() { stop(); }

void Runtime::stop() {
    io_work_.reset();
    io_.stop();
    for (auto& t : io_threads_)
        if (t.joinable()) t.join();
    // A later stop, such as the destructor's after an explicit one, then has no threads to join.
    io_threads_.clear();
    commands_.stop();
    blocking_.stop();
    commands_.join();
    blocking_.join();
}

} // namespace vantor
