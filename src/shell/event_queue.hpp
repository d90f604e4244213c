// Events on their way to the page: collected from any thread, held until the page is ready, and
// handed over in batches so that one script evaluation carries a whole burst.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace vantor::shell {

class EventQueue {
  public:
    explicit EventQueue(std::size_t capacity = 1 << 20) : capacity_(capacity) {}

    // Adds one event (its payload already JSON text). True when the caller should schedule a
    // flush: the page is ready and no flush is pending. When the queue is full the event is
    // dropped and counted.
    bool push(std::string_view event, std::string payload_json);

    // The page has installed its listeners (or went away, with false). True when a flush should
    // be scheduled.
    bool set_ready(bool ready);

    // Takes the next batch as the argument text of the page's deliver function,
    // `[["event",payload],...]`, at most about `max_bytes` long; empty when nothing is queued or
    // the page is not ready. `more` tells whether another flush is needed.
    std::string take_batch(std::size_t max_bytes, bool& more);

    // Events dropped because the queue was full, since the last call.
    std::uint64_t take_dropped();

  private:
    std::mutex mutex_;
    std::vector<std::string> items_; // each `["event",payload]`
    std::size_t head_ = 0;
    std::size_t capacity_;
    bool ready_ = false;
    bool flush_pending_ = false;
    std::uint64_t dropped_ = 0;
};

} // namespace vantor::shell
