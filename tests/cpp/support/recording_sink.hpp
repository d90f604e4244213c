// An EventSink that keeps every event, for tests that watch what reaches the page.
#pragma once

#include "common/event_sink.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace vantor::testing {

struct RecordedEvent {
    std::string name;
    nlohmann::json payload;
};

class RecordingSink : public EventSink {
  public:
    void emit(const std::string& event, nlohmann::json payload) override {
        std::lock_guard lock(mutex_);
        events_.push_back({event, std::move(payload)});
        changed_.notify_all();
    }

    // True once at least `count` events have arrived within `timeout`.
    bool wait_for(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return events_.size() >= count; });
    }

    // True once `ready` holds for the events received so far, within `timeout`.
    template <class Predicate>
    bool wait_until(Predicate ready, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return ready(events_); });
    }

    std::vector<RecordedEvent> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }

    void clear() {
        std::lock_guard lock(mutex_);
        events_.clear();
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<RecordedEvent> events_;
};

} // namespace vantor::testing
