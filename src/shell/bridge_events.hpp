// The host's event path to the page: any thread emits, the UI thread delivers in batches.
#pragma once

#include "common/event_sink.hpp"
#include "shell/event_queue.hpp"

#include <functional>
#include <mutex>

namespace vantor::shell {

class BridgeEvents final : public EventSink {
  public:
    // `schedule_flush` queues one delivery on the UI thread; it is called at most once per
    // pending flush.
    void attach(std::function<void()> schedule_flush) {
        std::lock_guard lock(mutex_);
        schedule_ = std::move(schedule_flush);
    }

    void emit(const std::string& event, nlohmann::json payload) override {
        std::string text = payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        if (queue_.push(event, std::move(text))) schedule();
    }

    bool set_ready(bool ready) { return queue_.set_ready(ready); }
    std::string take_batch(std::size_t max_bytes, bool& more) {
        return queue_.take_batch(max_bytes, more);
    }
    std::uint64_t take_dropped() { return queue_.take_dropped(); }
    std::size_t queued_bytes() { return queue_.queued_bytes(); }

  private:
    void schedule() {
        std::function<void()> fn;
        {
            std::lock_guard lock(mutex_);
            fn = schedule_;
        }
        if (fn) fn();
    }

    std::mutex mutex_;
    std::function<void()> schedule_;
    EventQueue queue_{1 << 18};
};

} // namespace vantor::shell
