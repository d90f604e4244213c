// The process's executors: network services on an io_context with worker threads, command
// tasks on their own pool, and file I/O plus cryptography on a blocking pool.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

namespace vantor {

namespace asio = boost::asio;

class Runtime {
  public:
    explicit Runtime(unsigned service_threads = 2, unsigned command_threads = 4,
                     unsigned blocking_threads = 4);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    asio::io_context& services() { return io_; }
    asio::thread_pool& commands() { return commands_; }
    asio::thread_pool& blocking() { return blocking_; }

    // Stops every executor and joins its threads.
    void stop();

  private:
    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> io_work_;
    std::vector<std::thread> io_threads_;
    asio::thread_pool commands_;
    asio::thread_pool blocking_;
};

namespace detail {
template <class Fn> asio::awaitable<std::optional<std::invoke_result_t<Fn>>> call_on_pool(Fn fn) {
    co_return fn();
}
} // namespace detail

// Runs `fn` on the blocking pool and resumes the awaiting coroutine with its value.
// An exception thrown by `fn` is rethrown in the awaiting coroutine.
template <class Fn>
asio::awaitable<std::invoke_result_t<Fn>> on_blocking_pool(asio::thread_pool& pool, Fn fn) {
    // co_spawn needs a default-constructible result; optional gives one for any R. The work is a
    // named coroutine, not a capturing lambda coroutine: GCC 12 let a capturing lambda's state
    // (a buffer moved into it) be freed twice.
    auto result = co_await asio::co_spawn(pool.get_executor(), detail::call_on_pool(std::move(fn)),
                                          asio::use_awaitable);
    co_return std::move(*result);
}

} // namespace vantor
