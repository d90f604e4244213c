// Runs a coroutine on an executor and waits for its value, for tests on ordinary threads.
#pragma once

#include "common/runtime.hpp"

#include <boost/asio/use_future.hpp>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

namespace vantor::testing {

template <class Executor, class T> T await(Executor&& executor, asio::awaitable<T> task) {
    // co_spawn needs a default-constructible value; optional gives one for any T.
    auto wrapped = [](asio::awaitable<T> inner) -> asio::awaitable<std::optional<T>> {
        co_return co_await std::move(inner);
    };
    return *asio::co_spawn(std::forward<Executor>(executor), wrapped(std::move(task)),
                           asio::use_future)
                .get();
}

// Polls `ready` until it holds or `timeout` passes.
inline bool eventually(const std::function<bool()>& ready,
                       std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    auto until = std::chrono::steady_clock::now() + timeout;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace vantor::testing
