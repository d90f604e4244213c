// Events on their way to the page: collected from any thread, held until the page is ready, and
// handed over in batches so that one script evaluation carries a whole burst.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace vantor::shell {

// The event that tells the page how many events the queue has dropped since the start; it rides
// at the head of the next batch, so it needs no room in a full queue.
inline constexpr const char* dropped_event = "events-dropped";

class EventQueue {
  public:
    // Holds at most `capacity` events and `capacity_bytes` bytes of their text: a sender on the
    // network cannot grow it without limit while the page does not take its events.
    explicit EventQueue(std::size_t capacity = 1 << 20, std::size_t capacity_bytes = 64 << 20)
        : capacity_(capacity), capacity_bytes_(capacity_bytes) {}

    // Adds one event (its payload already JSON text). True when the caller should schedule a
    // flush: the page is ready and no flush is pending. When the queue is full the event is
    // dropped and counted.
    bool push(std::string_view event, std::string payload_json);

    // The page has installed its listeners (or went away, with false). True when a flush should
    // be scheduled.
    bool set_ready(bool ready);

    // Takes the next batch as the argument text of the page's deliver function,
    // `[["event",payload],...]`, at most about `max_bytes` long; empty when nothing is queued or
    // the page is not ready. `more` tells whether another flush is needed. After drops the
    // batch opens with `["events-dropped",{"count":total}]`.
    std::string take_batch(std::size_t max_bytes, bool& more);

    // Events dropped because the queue was full, since the last call.
    std::uint64_t take_dropped();

    // The text of the events held now.
    std::size_t queued_bytes();

  private:
    std::mutex mutex_;
    std::vector<std::string> items_; // each `["event",payload]`
    std::size_t head_ = 0;
    std::size_t capacity_;
    std::size_t capacity_bytes_;
    std::size_t bytes_ = 0;
    bool ready_ = false;
    bool flush_pending_ = false;
    std::uint64_t dropped_ = 0;       // since the last take_dropped
    std::uint64_t dropped_total_ = 0; // since the start
    std::uint64_t dropped_told_ = 0;  // the total the page was last told
};

} // namespace vantor::shell
